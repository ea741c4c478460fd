// A terminal with real pixels for the tests: Debian's xterm, as a VT340 that shows sixel
// images, on a virtual X server of the test's own. Keys are real X key events (XTEST) into
// the focused window, and the window's pixels are read back from the X server.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/x_display.h"

namespace termtest {

class XtermDisplay {
public:
    // Whether Xvfb, xterm and xdotool are installed.
    static bool available();
    XtermDisplay();   // starts the X server ("" display() when it did not start)
    ~XtermDisplay();  // ends xterm, then the X server
    XtermDisplay(const XtermDisplay&) = delete;
    XtermDisplay& operator=(const XtermDisplay&) = delete;

    const std::string& display() const { return x_.display(); }
    // Starts `xterm -ti vt340` of `columns` x `rows` cells running `argv` in `workdir`, and
    // waits for its window; false when none came.
    bool start(const std::vector<std::string>& argv, const std::string& workdir, int columns, int rows);
    // Focuses the window and types the keys (X key names) there through XTEST.
    bool keys(const std::vector<std::string>& names);
    std::optional<pctest::Image> capture();
    // Whether xterm (and so the program in it) has ended.
    bool ended();

private:
    pctest::VirtualDisplay x_;
    std::string window_;
    pid_t xterm_ = -1;
};

}  // namespace termtest
