// A terminal with real pixels for the tests, on a virtual X server of the test's own: Debian's
// xterm as a VT340 (sixel images), mlterm (sixel) or kitty (its own graphics protocol). Keys
// are real X key events (XTEST) into the focused window, and the window's pixels are read
// back from the X server.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/x_display.h"

namespace termtest {

enum class PixelTerminal { xterm, mlterm, kitty };
const char* name_of(PixelTerminal terminal);

class XtermDisplay {
public:
    // Whether Xvfb, xdotool and the terminal are installed.
    static bool available(PixelTerminal terminal = PixelTerminal::xterm);
    XtermDisplay();   // starts the X server ("" display() when it did not start)
    ~XtermDisplay();  // ends xterm, then the X server
    XtermDisplay(const XtermDisplay&) = delete;
    XtermDisplay& operator=(const XtermDisplay&) = delete;

    const std::string& display() const { return x_.display(); }
    // Starts the terminal (xterm as `xterm -ti vt340`) of `columns` x `rows` cells running
    // `argv` in `workdir` with `env` ("NAME=value") added, and waits for its window; false
    // when none came. What the terminal itself writes on its standard error goes to
    // `log_path` where one is given; `options` go to the terminal after the test's own.
    bool start(const std::vector<std::string>& argv, const std::string& workdir, int columns, int rows,
               const std::vector<std::string>& env = {}, PixelTerminal terminal = PixelTerminal::xterm,
               const std::string& log_path = "", const std::vector<std::string>& options = {});
    // Focuses the window and types the keys (X key names) there through XTEST.
    bool keys(const std::vector<std::string>& names);
    // Resizes the window to `columns` x `rows` cells of cell_width x cell_height pixels, as a
    // user dragging its corner.
    bool resize(int columns, int rows, int cell_width, int cell_height);
    std::optional<pctest::Image> capture();
    // Whether xterm (and so the program in it) has ended.
    bool ended();

private:
    pctest::VirtualDisplay x_;
    std::string window_;
    pid_t xterm_ = -1;
    PixelTerminal terminal_ = PixelTerminal::xterm;
};

}  // namespace termtest
