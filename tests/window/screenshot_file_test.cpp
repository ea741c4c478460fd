// F12's numbered screenshot files: always a new file, never written through a planted link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "host/window/window_screenshot.h"
#include "tests/support/temp_folder.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing file fails the comparisons
// below instead of throwing.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// rfind with position 0 can match only at the very start, so this tests the first four bytes of
// the PNG signature and nothing after them.
bool is_png(const std::string& path) { return read_all(path).rfind("\x89PNG", 0) == 0; }

TEST(ScreenshotFile, TakesTheNextFreeNumberAndNeverFollowsALink) {
    pctest::TempFolder dir("screenshot-file");
    ASSERT_FALSE(dir.path().empty());
    const std::string stem = dir / "lektor";
    // 001 is a file of someone else's, 002 a dangling link, 003 a link to an existing file.
    { std::ofstream(stem + "-001.png") << "keep"; }
    const std::string target = dir / "elsewhere";
    // symlink() does not need its target to exist, which is what leaves 002 dangling.
    ASSERT_EQ(symlink(target.c_str(), (stem + "-002.png").c_str()), 0);
    const std::string victim = dir / "victim";
    { std::ofstream(victim) << "victim"; }
    ASSERT_EQ(symlink(victim.c_str(), (stem + "-003.png").c_str()), 0);

    const uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    char path[256];
    ASSERT_TRUE(host::write_screenshot_file(pixels, 2, 2, stem.c_str(), path, sizeof path));
    // 001 to 003 are all taken, the dangling link included although opening it would find no file,
    // so the first free number is 004.
    EXPECT_EQ(std::string(path), stem + "-004.png");
    EXPECT_TRUE(is_png(path));

    EXPECT_EQ(read_all(stem + "-001.png"), "keep");
    struct stat st;
    // A write through link 002 would have created this name; lstat failing shows that nothing is
    // there.
    EXPECT_NE(lstat(target.c_str(), &st), 0) << "a file was created through the dangling link";
    EXPECT_EQ(read_all(victim), "victim");

    // The first call's own 004 now counts as taken, so the same stem moves on to 005.
    ASSERT_TRUE(host::write_screenshot_file(pixels, 2, 2, stem.c_str(), path, sizeof path));
    EXPECT_EQ(std::string(path), stem + "-005.png");
}

TEST(ScreenshotFile, AFolderThatCannotBeWrittenGivesNoFile) {
    pctest::TempFolder dir("screenshot-file");
    ASSERT_FALSE(dir.path().empty());
    const uint32_t pixel = 0;
    char path[256];
    // The subfolder "missing" is never created, so no number can succeed and the call has to
    // report failure.
    EXPECT_FALSE(host::write_screenshot_file(&pixel, 1, 1, (dir / "missing/lektor").c_str(), path,
                                             sizeof path));
}

}  // namespace
