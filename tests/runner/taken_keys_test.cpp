// The keys the programs took, written as a key script: played back, the script gives every
// key where it was taken, so the program does the same again.
//
// A small program on its own thread waits for keys, draws (a key test every step) and
// animates (two retrace starts, then a key test); what it does next depends on each key and
// on where it found it. A person's keys come from another thread at random moments, on the
// real clock; the script made of the log is then played by a ScriptPlayer on the virtual
// clock as pcrun plays it, and the program must do exactly what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/key_script.h"
#include "host/script_player.h"
#include "host/taken_keys_script.h"
#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/model/display.h"
#include "pc/model/keys.h"
#include "pc/model/machine.h"
#include "pc/model/runner_link.h"
#include "pc/model/taken_keys.h"
#include "pc/registers.h"

namespace {

constexpr int kKeys = 40;
uint32_t g_work = 0;  // a drawing's step: some work between key tests

pc::Registers keyboard(uint16_t ax) {
    pc::Registers r;
    r.ax = ax;
    pc::int16(r);
    return r;
}

void wait_for_retrace_start() {
    while ((pc::inp(0x3DA) & 8) != 0) {
    }
    while ((pc::inp(0x3DA) & 8) == 0) {
    }
}

// What the program did, step by step: enough to tell any difference in where a key came.
std::vector<std::string> run_program() {
    std::vector<std::string> trace;
    uint32_t state = 1;
    for (int taken = 0; taken < kKeys; ++taken) {
        uint16_t key = 0;
        std::string step;
        switch (state % 3) {
            case 0:
                key = keyboard(0x1000).ax;
                step = "wait";
                break;
            case 1: {  // a drawing: a key test at every step, stopped by a key
                int i = 0;
                for (; i < 4000 && keyboard(0x1100).zero_flag(); ++i) {
                    for (int work = 0; work < 400; ++work) g_work = g_work * 1664525u + 1013904223u;
                }
                key = keyboard(0x1000).ax;
                step = "draw " + std::to_string(i);
                break;
            }
            default: {  // an animation: two retrace starts a picture, then a key test
                int frame = 0;
                for (; frame < 20; ++frame) {
                    wait_for_retrace_start();
                    wait_for_retrace_start();
                    if (!keyboard(0x1100).zero_flag()) break;
                }
                key = keyboard(0x1000).ax;
                step = "turn " + std::to_string(frame);
                break;
            }
        }
        trace.push_back(step + " " + std::to_string(key));
        state = state * 7 + key + static_cast<uint32_t>(step.size());
    }
    return trace;
}

// The words a person may type: characters, named keys, Ctrl-Break and a word only key:CC:SS says.
uint16_t random_word(std::mt19937& random) {
    const uint16_t words[] = {
        pc::char_word('a'), pc::char_word('Z'), pc::char_word('"'), pc::char_word(':'),
        pc::key_word(pc::Key::f4, 0), pc::key_word(pc::Key::f7, pc::kCtrl),
        pc::key_word(pc::Key::f2, pc::kShift), pc::key_word(pc::Key::page_up, 0),
        pc::key_word(pc::Key::left, pc::kCtrl), pc::key_word(pc::Key::enter, 0),
        pc::key_word(pc::Key::esc, 0), 0x0000, 0xE041,
    };
    return words[std::uniform_int_distribution<size_t>(0, std::size(words) - 1)(random)];
}

class TakenKeysTest : public testing::Test {
protected:
    // A new machine for the next run, attached.
    void fresh_machine() {
        m = pc::create_private_machine();
        pc::attach_machine(m);
    }

    std::string script_of_log() {
        pc::MachineLock lock(*m);
        std::vector<pc::TakenKey> keys(pc::kTakenKeysKept);
        uint32_t total = 0;
        bool lost = false;
        keys.resize(pc::taken_keys_locked(*m, 0, keys.data(), keys.size(), &total, &lost));
        EXPECT_FALSE(lost);
        EXPECT_EQ(keys.size(), total);
        std::string script;
        EXPECT_TRUE(host::append_taken_keys(script, keys.data(), keys.size()));
        return script;
    }

    // The program with a person typing: each key at a random moment.
    std::vector<std::string> live(unsigned seed) {
        pc::set_frame_clock(*m, pc::FrameClock::real);  // a person's: the real clock
        std::vector<std::string> trace;
        std::thread program([&] { trace = run_program(); });
        std::mt19937 random(seed);
        for (int i = 0; i < kKeys; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<int>(0, 3000)(random)));
            const uint16_t word = random_word(random);
            while (!pc::push_key(*m, word)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        program.join();
        return trace;
    }

    // The program with the script played as pcrun plays it.
    std::vector<std::string> replayed(const std::string& script) {
        std::vector<host::ScriptStep> steps;
        std::string error;
        EXPECT_TRUE(host::parse_key_script(script, steps, error)) << error;
        host::ScriptPlayer player(steps, false);
        pc::set_frame_clock(*m, pc::FrameClock::virtual_frames);  // as under pcrun
        std::vector<std::string> trace;
        std::atomic<bool> done{false};
        {
            pc::MachineLock lock(*m);
            player.begin(*m);
        }
        std::thread program([&] {
            trace = run_program();
            done = true;
            pc::signal_change(*m);
        });
        bool stuck = false;
        {
            pc::MachineLock lock(*m);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done && !stuck) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the program never ended";
                    stuck = true;
                } else if (pc::waiting_report(*m) == pc::RunnerReport::none) {
                    pc::wait_for_change(*m, 20);
                } else if (player.answer(*m) == host::ScriptPlayer::Outcome::ran_out) {
                    ADD_FAILURE() << "the script ran out";
                    stuck = true;
                }
            }
            if (stuck) pc::drive_by_script(*m, false);
        }
        // A program that wants more keys than the script had gets some, so that it ends.
        while (!done) {
            pc::push_key(*m, pc::char_word('x'));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        program.join();
        return trace;
    }

    pc::Machine* m = nullptr;
};

TEST_F(TakenKeysTest, ScriptOfAPersonsKeysReplaysWhatTheProgramDid) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fresh_machine();
        const std::vector<std::string> first = live(seed);
        const std::string script = script_of_log();
        EXPECT_NE(script.find("poll:"), std::string::npos) << script;
        fresh_machine();
        EXPECT_EQ(replayed(script), first) << script;
        // The replay's own log says the same script again.
        EXPECT_EQ(script_of_log(), script);
    }
}

TEST_F(TakenKeysTest, ScriptsOfScriptsReplayTheSame) {
    // Keys given by a script, some where the program does not look for them (a poll: that
    // comes after the program waits, a frame: during a drawing): the log says where each was
    // really taken, and its script does the same again.
    const char* patterns[] = {"poll:25 a frame:6 F4 Esc", "frame:3 b poll:4000 c d", "poll:1 e frame:1 f"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        fresh_machine();
        std::string script;
        while (std::count(script.begin(), script.end(), ' ') < 3 * kKeys) script += std::string(pattern) + " ";
        const std::vector<std::string> first = replayed(script);
        const std::string made = script_of_log();
        fresh_machine();
        EXPECT_EQ(replayed(made), first) << made;
    }
}

TEST(KeyScriptToken, EveryWordReadsBackAsItself) {
    int named = 0;
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        const std::string token = host::key_script_token(static_cast<uint16_t>(word));
        std::vector<host::ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(host::parse_key_script(token, steps, error)) << token << ": " << error;
        ASSERT_EQ(steps.size(), 1u) << token;
        ASSERT_EQ(steps[0].word, word) << token;
        if (token.rfind("key:", 0) != 0) ++named;
    }
    EXPECT_GT(named, 150);
    EXPECT_EQ(host::key_script_token(pc::key_word(pc::Key::f4, pc::kShift)), "S-F4");
    EXPECT_EQ(host::key_script_token(pc::key_word(pc::Key::page_up, 0)), "PgUp");
    EXPECT_EQ(host::key_script_token(pc::char_word('q')), "q");
}

TEST(TakenKeysScript, CountsBeyondNineDigitsAreRefused) {
    const pc::TakenKey keys[] = {{pc::char_word('a'), pc::TakenBy::poll, 1000000000}};
    std::string script = "x";
    EXPECT_FALSE(host::append_taken_keys(script, keys, 1));
    EXPECT_EQ(script, "x");
}

}  // namespace
