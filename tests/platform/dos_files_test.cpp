// Text files with one byte of look-ahead and the 1Ah rule, file sizes, DOS error numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "tests/support/temp_folder.h"

namespace {

class DosFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    pctest::TempFolder folder_{"pc-files"};
    const std::string dir_ = folder_.path();
};

// Reads as a loader does: the first byte, then every byte the look-ahead lets through.
std::string load(pc::TextFile& f) {
    std::string s(1, static_cast<char>(pc::text_read(f)));
    while (!pc::text_eof(f)) s += static_cast<char>(pc::text_read(f));
    return s;
}

// A name given to the DOS calls, the error they give, and the bytes a loader then reads.
struct NameCase {
    const char* name;
    uint16_t error;
    const char* loaded;
};

// Opens and sizes each name in `folder`: the error as expected, and where it opens, the bytes
// and their count.
void check_names(const std::string& folder, const std::vector<NameCase>& cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile f;
        const std::string path = folder + "/" + c.name;
        ASSERT_EQ(pc::text_open(f, path.c_str()), c.error);
        if (c.error == 0) {
            EXPECT_EQ(load(f), c.loaded);
        }
        pc::text_close(f);
        int32_t size = -1;
        EXPECT_EQ(pc::file_size(path.c_str(), size), c.error);
        if (c.error == 0) {
            EXPECT_EQ(size, static_cast<int32_t>(std::string(c.loaded).size()));
        }
    }
}

TEST_F(DosFilesTest, EndOfFileRule) {
    std::string big(10000, 'b');
    big[6000] = '\x1A';
    std::string huge(3 << 20, 'h');  // more than one block of the reading
    huge[(5 << 20) / 2] = '\x1A';
    struct Case {
        const char* name;
        std::string bytes;
        std::string loaded;
        bool at_real_end;  // no byte is left when the loader stops
    };
    const Case cases[] = {
        {"plain text", "one\r\ntwo", "one\r\ntwo", true},
        {"1Ah in the middle", "ab\x1A" "cd", "ab", false},
        {"1Ah first is an ordinary byte", "\x1A" "cd", "\x1A" "cd", true},
        {"1Ah first and last", "\x1A" "c\x1A", "\x1A" "c", false},
        {"empty file", "", "\x1A", true},
        {"1Ah beyond the first buffer", big, big.substr(0, 6000), false},
        {"1Ah beyond the first block", huge, huge.substr(0, (5 << 20) / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile f;
        ASSERT_EQ(pc::text_open(f, file("t", c.bytes).c_str()), 0);
        EXPECT_EQ(load(f), c.loaded);
        EXPECT_TRUE(pc::text_eof(f));
        EXPECT_EQ(pc::text_peek(f), 0x1A);
        if (c.at_real_end) {
            // Past the end: 1Ah every time, nothing moves.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(pc::text_read(f), 0x1A);
            EXPECT_TRUE(pc::text_eof(f));
        } else {
            EXPECT_EQ(pc::text_read(f), 0x1A) << "the mark itself is read unchanged";
        }
        EXPECT_EQ(f.error, 0);
        pc::text_close(f);
    }
}

// DOS names ignore case: a name missing as written opens the one name of its folder that
// matches it but for case, in the folder part too; with two such names only the exact one.
TEST_F(DosFilesTest, NamesIgnoreCaseWhereOneNameMatches) {
    ASSERT_EQ(mkdir((dir_ + "/Data").c_str(), 0700), 0);
    file("Data/torus.asc", "torus");
    file("text03.tp", "three");
    file("twice.txt", "lower");
    file("TWICE.txt", "upper");
    check_names(dir_, {
        {"TEXT03.TP", 0, "three"},
        {"Text03.tp", 0, "three"},
        {"text03.tp", 0, "three"},
        {"DATA/TORUS.ASC", 0, "torus"},
        {"data/Torus.Asc", 0, "torus"},
        {"twice.txt", 0, "lower"},
        {"TWICE.txt", 0, "upper"},
        {"Twice.TXT", pc::kFileNotFound, ""},
        {"text03.tpx", pc::kFileNotFound, ""},
        {"DATA/other.asc", pc::kFileNotFound, ""},
        {"nodata/torus.asc", pc::kPathNotFound, ""},
    });
    // A name relative to the current folder as well.
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    pc::TextFile f;
    EXPECT_EQ(pc::text_open(f, "TEXT03.TP"), 0);
    EXPECT_EQ(load(f), "three");
    pc::text_close(f);
    std::filesystem::current_path(here);
}

// A name typed in the code page (a Polish letter at meshview's prompt is one byte, 0xA7 for
// "ż") opens the file whose Linux name has those letters in UTF-8, in the folder part too; a
// name that is there as written is taken first.
TEST_F(DosFilesTest, NamesTypedInTheCodePageOpenTheirUtf8Names) {
    ASSERT_EQ(mkdir((dir_ + "/\xC5\x81\xC3\xB3" "d\xC5\xBA").c_str(), 0700), 0);  // "Łódź"
    file("\xC5\x81\xC3\xB3" "d\xC5\xBA/\xC5\xBC\xC3\xB3\xC5\x82w.asc", "turtle");  // "żółw.asc"
    file("\xA7.txt", "as written");
    file("\xC5\xBC.txt", "utf-8");
    check_names(dir_, {
        {"\x9C\xA2" "d\xA6/\xA7\xA2\x92w.asc", 0, "turtle"},
        {"\x9C\xA2" "d\xA6/\xA7\xA2\x92W.ASC", 0, "turtle"},
        {"\xA7.txt", 0, "as written"},
        {"\xA7\xA7.txt", pc::kFileNotFound, ""},
    });
}

TEST_F(DosFilesTest, FileSizeOfAReadOnlyFileCountsEveryByte) {
    std::string path = file("ro.tp", std::string("ab\x1A") + std::string(947, 'z'));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    int32_t size = -1;
    EXPECT_EQ(pc::file_size(path.c_str(), size), 0);
    EXPECT_EQ(size, 950);
    pc::TextFile f;
    EXPECT_EQ(pc::text_open(f, path.c_str()), 0);
    pc::text_close(f);
}

TEST_F(DosFilesTest, FailedOpensGiveDosErrorNumbers) {
    std::string plain = file("plain", "x");
    struct Case {
        const char* name;
        std::string path;
        uint16_t error;
    };
    const Case cases[] = {
        {"no such file", dir_ + "/missing.tp", pc::kFileNotFound},
        {"no such file here", "surely-missing-file.tp", pc::kFileNotFound},
        {"empty name", "", pc::kFileNotFound},
        {"no such folder", dir_ + "/nofolder/x.tp", pc::kPathNotFound},
        {"a file as folder", plain + "/x.tp", pc::kPathNotFound},
        {"a folder as file", dir_, pc::kAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile f;
        EXPECT_EQ(pc::text_open(f, c.path.c_str()), c.error);
        EXPECT_EQ(f.error, c.error);
        EXPECT_EQ(pc::text_read(f), 0x1A) << "an unopened file reads as empty";
        int32_t size = 7;
        EXPECT_EQ(pc::file_size(c.path.c_str(), size), c.error);
        EXPECT_EQ(size, 7);
    }
}

// What exists but is no regular file is refused at once: nothing may wait in open() for a
// FIFO's writer or read a device without end.
TEST_F(DosFilesTest, OnlyRegularFilesOpen) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link_to_fifo = dir_ + "/link";
    ASSERT_EQ(symlink(fifo.c_str(), link_to_fifo.c_str()), 0);
    const std::string link_to_file = dir_ + "/to-plain";
    ASSERT_EQ(symlink(file("plain", "xyz").c_str(), link_to_file.c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        uint16_t error;
    };
    const Case cases[] = {
        {"a FIFO", fifo, pc::kAccessDenied},
        {"a link to a FIFO", link_to_fifo, pc::kAccessDenied},
        {"an endless device", "/dev/zero", pc::kAccessDenied},
        {"an empty device", "/dev/null", pc::kAccessDenied},
        {"a link to a file", link_to_file, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile f;
        EXPECT_EQ(pc::text_open(f, c.path.c_str()), c.error);
        if (c.error != 0) {
            EXPECT_EQ(pc::text_read(f), 0x1A);
        }
        pc::text_close(f);
        int32_t size = 7;
        EXPECT_EQ(pc::file_size(c.path.c_str(), size), c.error);
        EXPECT_EQ(size, c.error != 0 ? 7 : 3);
    }
}

TEST_F(DosFilesTest, ReadingStopsAtTheSizeTheOpenFound) {
    const std::string path = file("growing", std::string(5000, 'a'));
    pc::TextFile f;
    ASSERT_EQ(pc::text_open(f, path.c_str()), 0);
    { std::ofstream(path, std::ios::binary | std::ios::app) << std::string(3000, 'b'); }
    EXPECT_EQ(load(f), std::string(5000, 'a'));
    EXPECT_EQ(f.error, 0);
    pc::text_close(f);
}

// The read system calls and the bytes they copied so far in this process.
struct ReadCounts {
    long calls = 0, bytes = 0;
};
ReadCounts read_counts() {
    std::ifstream io("/proc/self/io");
    ReadCounts c;
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "syscr:") c.calls = value;
        if (name == "rchar:") c.bytes = value;
    }
    return c;
}

// Skipping to a byte takes what text_read would have taken one by one, across blocks, and
// stops in front of the byte, in front of a 1Ah before it, or at the end.
TEST_F(DosFilesTest, SkippingStopsInFrontOfTheByteOrTheMark) {
    const std::string far(3 << 20, 'f');
    struct Case {
        const char* name;
        std::string bytes;
        std::string rest;  // what is read after the skip to '\r'
    };
    const Case cases[] = {
        {"in the first block", "abc\r\nd", "\r\nd"},
        {"blocks further on", far + "\r\nz", "\r\nz"},
        {"a mark before it", far + "\x1A\r", ""},
        {"no such byte", far, ""},
        {"at once", "\rx", "\rx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile f;
        ASSERT_EQ(pc::text_open(f, file("s", c.bytes).c_str()), 0);
        pc::text_skip_to(f, '\r');
        std::string rest;
        while (!pc::text_eof(f)) rest += static_cast<char>(pc::text_read(f));
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(f.error, 0);
        pc::text_close(f);
    }
}

// A big file is read a large block at a time, and the holes of a sparse one are not copied
// out of the kernel at all: a 256 MiB file whose only data lies at 200 MiB.
TEST_F(DosFilesTest, ABigSparseFileIsReadInFewLargeBlocks) {
    const std::string path = dir_ + "/sparse";
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(200 << 20);
        out << "data\x1A";
    }
    ASSERT_EQ(truncate(path.c_str(), off_t{256} << 20), 0);
    static pc::TextFile f;
    ASSERT_EQ(pc::text_open(f, path.c_str()), 0);
    const ReadCounts before = read_counts();
    long zeros = 0;
    std::string text;
    while (!pc::text_eof(f)) {
        const uint8_t b = pc::text_read(f);
        if (b == 0) ++zeros;
        else text += static_cast<char>(b);
    }
    const ReadCounts after = read_counts();
    EXPECT_EQ(zeros, 200l << 20);
    EXPECT_EQ(text, "data");
    EXPECT_LE(after.calls - before.calls, 8) << "read calls";
    EXPECT_LE(after.bytes - before.bytes, 2l << 20) << "bytes copied by read";
    pc::text_close(f);
}

TEST(DosErrorNumbers, FromErrno) {
    EXPECT_EQ(pc::dos_error_from_errno(EACCES, "x"), pc::kAccessDenied);
    EXPECT_EQ(pc::dos_error_from_errno(EPERM, "x"), pc::kAccessDenied);
    EXPECT_EQ(pc::dos_error_from_errno(EISDIR, "x"), pc::kAccessDenied);
    EXPECT_EQ(pc::dos_error_from_errno(ENOTDIR, "x"), pc::kPathNotFound);
    EXPECT_EQ(pc::dos_error_from_errno(EIO, nullptr), pc::kDiskReadError);
    EXPECT_EQ(pc::dos_error_from_errno(ENOENT, nullptr), pc::kFileNotFound);
    EXPECT_EQ(pc::dos_error_from_errno(ENOENT, "/x"), pc::kFileNotFound);
}

}  // namespace
