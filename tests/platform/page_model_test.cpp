// The page's process model (pc/os/os_page.cpp) run natively: this test plays the page, each
// program run is a fresh instance (page_model_prog), the machine goes into a child and comes
// back, and a run the page abandons never runs on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/model/machine.h"
#include "pc/os/page_host_fake.h"

namespace {

class PageModel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(notes_, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(abandon_, O_CLOEXEC), 0);
        // The instances inherit the ends they write notes into and read the abandon from.
        fcntl(notes_[1], F_SETFD, 0);
        fcntl(abandon_[0], F_SETFD, 0);
        setenv("PAGE_MODEL_REPORT", std::to_string(notes_[1]).c_str(), 1);
        pc::os::fake_page::be_the_page(PAGE_MODEL_DIR, notes_[1], abandon_[0]);
    }
    void TearDown() override {
        for (int fd : {notes_[0], notes_[1], abandon_[0], abandon_[1]}) close(fd);
        unsetenv("PAGE_MODEL_REPORT");
    }

    pc::os::fake_page::Instance start(const char* role) {
        char name[] = "page_model_prog";
        std::string role_text = role;
        char* argv[] = {name, role_text.data(), nullptr};
        return pc::os::fake_page::start(name, argv, 1, nullptr, 0, true);
    }

    // The notes up to and with the first line that is `until` (all of them when "": those
    // written so far). A bound of a minute stands for "never" only.
    std::vector<std::string> notes(const std::string& until) {
        std::vector<std::string> lines;
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                lines.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                if (!until.empty() && lines.back() == until) return lines;
                continue;
            }
            pollfd p{notes_[0], POLLIN, 0};
            if (poll(&p, 1, until.empty() ? 0 : 60000) <= 0) {
                if (!until.empty()) ADD_FAILURE() << "no note \"" << until << "\"";
                return lines;
            }
            char bytes[512];
            const ssize_t n = read(notes_[0], bytes, sizeof bytes);
            if (n <= 0) return lines;
            pending_.append(bytes, static_cast<size_t>(n));
        }
    }

    int notes_[2] = {-1, -1};
    int abandon_[2] = {-1, -1};
    std::string pending_;
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// The child starts on the parent's machine (its screen) with its arguments as a list, an
// empty one and one holding a line end kept; its machine comes back when it ends, and the
// parent gets its exit code.
TEST_F(PageModel, TheChildGetsTheMachineAndGivesItBack) {
    pc::os::fake_page::Instance first = start("parent");
    ASSERT_GT(first.pid, 0);
    pc::Machine* back = static_cast<pc::Machine*>(std::calloc(1, sizeof(pc::Machine)));
    bool came_back = false;
    EXPECT_EQ(pc::os::fake_page::finish(first, back, sizeof(pc::Machine), &came_back), 0);
    const std::vector<std::string> lines = notes("");
    EXPECT_TRUE(contains(lines, "child 2: sees P depth 2 args [child] [] [two\\nlines]")) << testing::PrintToString(lines);
    EXPECT_TRUE(contains(lines, "ran child: error 0 code 7 child 2 screen PC depth 1")) << testing::PrintToString(lines);
    ASSERT_TRUE(came_back);
    EXPECT_EQ(back->magic, pc::kMachineMagic);
    EXPECT_EQ(back->text_memory[0], 'P');
    EXPECT_EQ(back->text_memory[2], 'C');
    EXPECT_EQ(back->program_depth, 0);
    std::free(back);
}

// Abandoned while its child waits (another program was started), the run stays
// suspended: the child's wait does not return, the parent does not run on, and no machine
// comes back.
TEST_F(PageModel, ARunAbandonedWhileItWaitsNeverRunsOn) {
    pc::os::fake_page::Instance first = start("waiter");
    ASSERT_GT(first.pid, 0);
    notes("sleeper waits");
    notes("wait 2");
    ASSERT_EQ(write(abandon_[1], "x", 1), 1);
    notes("suspended 2");
    kill(-first.pid, SIGKILL);
    pc::Machine* back = static_cast<pc::Machine*>(std::calloc(1, sizeof(pc::Machine)));
    bool came_back = true;
    EXPECT_EQ(pc::os::fake_page::finish(first, back, sizeof(pc::Machine), &came_back), 128 + SIGKILL);
    EXPECT_FALSE(came_back);
    const std::vector<std::string> rest = notes("");
    EXPECT_FALSE(contains(rest, "sleeper waited")) << testing::PrintToString(rest);
    EXPECT_FALSE(contains(rest, "waiter runs on")) << testing::PrintToString(rest);
    std::free(back);
}

}  // namespace
