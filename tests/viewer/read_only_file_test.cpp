// A file that may be read but not written loads and has a size. Run as a user who really
// cannot write it: root can open any file for writing, so a root test drops to "nobody".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/dos.h"
#include "tests/support/pcrun_test.h"
#include "tests/support/temp_folder.h"
#include "viewer/line_table.h"
#include "viewer/load_text.h"

namespace {

enum ChildResult {
    kLoaded = 0,
    kSizeFailed = 1,
    kWrongSize = 2,
    kCannotDropRoot = 3,
    kFileIsWritable = 4,
    kLoadFailed = 5,
};

int check_as_reader(const std::string& path) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return kCannotDropRoot;
    const int fd = open(path.c_str(), O_RDWR);
    if (fd >= 0) return kFileIsWritable;
    int32_t size = -1;
    if (pc::file_size(path.c_str(), size) != 0) return kSizeFailed;
    if (size != 12) return kWrongSize;
    lektor::clear_lines();
    if (lektor::read_text(path.c_str()) != lektor::LoadStatus::complete) return kLoadFailed;
    lektor::close_text();
    return lektor::line_count == 4 ? kLoaded : kLoadFailed;
}

TEST(ReadOnlyFile, LoadsAndHasASizeWithoutWriteAccess) {
    // Under the system's temporary folder, so that "nobody" can reach it; removed also when
    // the test fails.
    const pctest::TempFolder folder("lektor_read_only");
    ASSERT_FALSE(folder.path().empty());
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string path = folder / "ro.txt";
    pctest::write_file(path, "jeden\r\ndwa\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(check_as_reader(path));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kLoaded);
}

}  // namespace
