// The window as the desktop sees it, on a virtual X display: its class is the one its desktop
// entry names (StartupWMClass), so docks tie the two together, it carries the entry's icon,
// and its older title property reads as the title does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"
#include "tests/support/x_display.h"

namespace {

using namespace std::chrono_literals;
using pctest::find_tool;
using pctest::run_tool;

// The value of `key` in the desktop entry of the source tree, "" when it has none.
std::string entry_value(const std::string& program, const std::string& key) {
    const std::string entry =
        pctest::read_file(std::string(PC_SOURCE_DIR) + "/packaging/desktop/pcrevival-" + program + ".desktop.in");
    return pctest::desktop_entry_value(entry, key);
}

// One property of window `id` as xprop prints it without its type: `NAME = value`.
std::string property(const std::vector<std::string>& env, const std::string& id, const char* name) {
    auto out = run_tool({find_tool("xprop"), "-notype", "-id", id, name}, env);
    if (!out) return "";
    std::string line = out->substr(0, out->find('\n'));
    const size_t eq = line.find(" = ");
    return eq == std::string::npos ? line : line.substr(eq + 3);
}

TEST(WindowIdentity, ClassAndIconAreTheEntrysAndTheOlderTitleReadsAsTheTitle) {
    const std::string xdotool = find_tool("xdotool");
    if (find_tool("Xvfb").empty() || xdotool.empty() || find_tool("xprop").empty()) {
        GTEST_SKIP() << "needs Xvfb, xdotool and xprop (packages xvfb, xdotool, x11-utils)";
    }
    pctest::VirtualDisplay x("1280x1024x24");
    if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::vector<std::string> env = {"DISPLAY=" + x.display(), "PC_DISPLAY=window", "SDL_AUDIODRIVER=dummy",
                                          "LC_ALL=C.UTF-8", pctest::asan_options_without_leak_check()};
    const std::string bin = pctest::bin_dir();
    const std::vector<std::vector<std::string>> commands = {
        {bin + "/kalderon"}, {bin + "/meshview", "torus.asc"}, {bin + "/lektor", "text01.tp"}, {bin + "/tutormenu"}};
    for (const std::vector<std::string>& command : commands) {
        const std::string program = command[0].substr(bin.size() + 1);
        SCOPED_TRACE(program);
        const pid_t child = pctest::start_child(
            {.argv = command, .workdir = bin, .env = env, .unset = {"WAYLAND_DISPLAY"}, .own_group = true});
        ASSERT_GT(child, 0);
        const std::string id = pctest::wait_for_window(xdotool, env, child, [&] { return pctest::wait_exit(child, 0ms) >= 0; });
        std::string title;
        for (auto until = std::chrono::steady_clock::now() + 10s; !id.empty() && std::chrono::steady_clock::now() < until;) {
            title = property(env, id, "_NET_WM_NAME");
            if (title.rfind("\"" + program + " \u2014 ", 0) == 0) break;
            std::this_thread::sleep_for(20ms);
        }
        const std::string wm_class = id.empty() ? "" : property(env, id, "WM_CLASS");
        const std::string wm_name = id.empty() ? "" : property(env, id, "WM_NAME");
        const std::string icon = id.empty() ? "" : property(env, id, "_NET_WM_ICON");
        kill(-child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_FALSE(id.empty()) << "no window";

        const std::string startup_class = entry_value(program, "StartupWMClass");
        EXPECT_FALSE(startup_class.empty());
        EXPECT_EQ(wm_class, "\"" + program + "\", \"" + startup_class + "\"");
        ASSERT_EQ(title.rfind("\"" + program + " \u2014 ", 0), 0u) << title;
        // The older property in Latin-1: the dash as "-", the rest as it is.
        std::string latin1 = title;
        latin1.replace(latin1.find("\u2014"), std::string("\u2014").size(), "-");
        EXPECT_EQ(wm_name, latin1);
        // The icon is the entry's, from the build's icon folder.
        EXPECT_EQ(entry_value(program, "Icon"), startup_class);
        EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon;
    }
}

}  // namespace
