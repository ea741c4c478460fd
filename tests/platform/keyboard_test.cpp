// The keyboard BIOS: the type-ahead buffer and the views of functions 00h/01h and 10h/11h.
#include <chrono>
#include <thread>

#include "machine_fixture.h"
#include "pc/model/display.h"
#include "pc/model/keys.h"
#include "tests/support/manual_clock.h"

namespace {

pc::Registers keyboard(uint16_t ax) {
    pc::Registers r;
    r.ax = ax;
    pc::int16(r);
    return r;
}

TEST_F(MachineTest, TestingDoesNotTakeTheKeyReadingDoes) {
    ASSERT_TRUE(pc::push_key(pc::machine(), 0x1E61));
    ASSERT_TRUE(pc::push_key(pc::machine(), 0x3062));
    ASSERT_TRUE(pc::push_key(pc::machine(), 0x2E63));
    for (int i = 0; i < 2; ++i) {
        pc::Registers r = keyboard(0x0100);
        EXPECT_FALSE(r.zero_flag());
        EXPECT_EQ(r.ax, 0x1E61);
    }
    EXPECT_EQ(keyboard(0x1100).ax, 0x1E61);
    EXPECT_EQ(keyboard(0x0000).ax, 0x1E61);
    EXPECT_EQ(keyboard(0x1000).ax, 0x3062);
    EXPECT_EQ(keyboard(0x1100).ax, 0x2E63);
    EXPECT_EQ(keyboard(0x1000).ax, 0x2E63);
    EXPECT_TRUE(keyboard(0x0100).zero_flag());
    EXPECT_TRUE(keyboard(0x1100).zero_flag());
    EXPECT_EQ(m->key_waiting_tests, 6u);
}

TEST_F(MachineTest, StandardAndEnhancedViewsOfTheSameWords) {
    struct Case {
        const char* name;
        uint16_t stored;
        uint16_t standard;  // as 00h and 01h give it
        uint16_t enhanced;  // as 10h and 11h give it
    };
    const Case cases[] = {
        {"cursor block up", pc::key_word(pc::Key::up, 0), 0x4800, 0x48E0},
        {"keypad up", pc::key_word(pc::Key::kp_up, 0), 0x4800, 0x4800},
        {"Ctrl-cursor left", pc::key_word(pc::Key::left, pc::kCtrl), 0x7300, 0x73E0},
        {"keypad Enter", pc::key_word(pc::Key::kp_enter, 0), 0x1C0D, 0xE00D},
        {"Ctrl-keypad Enter", pc::key_word(pc::Key::kp_enter, pc::kCtrl), 0x1C0A, 0xE00A},
        {"keypad slash", pc::key_word(pc::Key::kp_slash, 0), 0x352F, 0xE02F},
        {"main Enter", pc::key_word(pc::Key::enter, 0), 0x1C0D, 0x1C0D},
        {"Ctrl-Break", 0x0000, 0x0000, 0x0000},
        {"E0h typed by its code", 0x00E0, 0x00E0, 0x00E0},
        {"F11", pc::key_word(pc::Key::f11, 0), 0x8500, 0x8500},
        {"Shift-F12", pc::key_word(pc::Key::f12, pc::kShift), 0x8800, 0x8800},
        {"Ctrl-Up", pc::key_word(pc::Key::up, pc::kCtrl), 0x8D00, 0x8DE0},
        {"Alt-Left", pc::key_word(pc::Key::left, pc::kAlt), 0x9B00, 0x9B00},
        {"an unknown word after E0h", 0xE041, 0xE041, 0xE041},
    };
    const uint16_t kMarker = 0x1E61;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through 10h/11h.
        pc::push_key(pc::machine(), c.stored);
        EXPECT_EQ(keyboard(0x1100).ax, c.enhanced);
        EXPECT_EQ(keyboard(0x1000).ax, c.enhanced);
        // Through 00h/01h, with a key after it so that a dropped word would show.
        pc::push_key(pc::machine(), c.stored);
        pc::push_key(pc::machine(), kMarker);
        EXPECT_EQ(keyboard(0x0100).ax, c.standard);
        EXPECT_EQ(keyboard(0x0100).ax, c.standard) << "testing takes nothing";
        EXPECT_EQ(keyboard(0x0000).ax, c.standard);
        EXPECT_EQ(keyboard(0x0000).ax, kMarker);
        EXPECT_TRUE(keyboard(0x1100).zero_flag());
    }
}

TEST_F(MachineTest, TheBufferHoldsFifteenKeys) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc::push_key(pc::machine(), static_cast<uint16_t>(0x1E00 + i)));
    EXPECT_FALSE(pc::push_key(pc::machine(), 0x1E7F)) << "the sixteenth is lost";
    for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard(0x1000).ax, 0x1E00 + i);
    // The ring goes round.
    for (int round = 0; round < 40; ++round) {
        pc::push_key(pc::machine(), static_cast<uint16_t>(round));
        EXPECT_EQ(keyboard(0x0000).ax, round);
    }
}

TEST_F(MachineTest, ReadingWaitsUntilAKeyArrives) {
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pc::push_key(pc::machine(), 0x3F00);  // F5
    });
    EXPECT_EQ(keyboard(0x1000).ax, 0x3F00);
    typist.join();

    std::thread typist2([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pc::push_key(pc::machine(), 0x011B);
    });
    pc::wait_until_key_waiting();
    typist2.join();
    EXPECT_FALSE(keyboard(0x1100).zero_flag()) << "waiting took nothing";
}

// Shown to a person: a program testing for a key over and over with nothing between pauses
// on each empty test (a key ends the pause at once); one that draws between its tests is
// never paused. Both see "no key" until the key comes, then the key. On a clock of the test's
// own (a microsecond a reading), so that the tests come as close together as on an idle
// machine.
TEST_F(MachineTest, SpinningKeyTestsPauseDrawingOnesDoNot) {
    m->display = pc::DisplayKind::window;
    pctest::ManualClock clock(m->clock_origin_ns, 1000);
    auto pauses_in = [&](int tests, bool draw) {
        const uint64_t before = m->key_test_pauses;
        for (int i = 0; i < tests; ++i) {
            EXPECT_TRUE(keyboard(0x1100).zero_flag());
            if (draw) pc::raise_generation(*m);
        }
        return m->key_test_pauses - before;
    };
    // After a few dozen idle tests in a row, every test pauses.
    EXPECT_GE(pauses_in(100, false), 50u) << "spinning tests pause";
    // (the first of them still follows the spinning ones: nothing was drawn before it)
    EXPECT_LE(pauses_in(1000, true), 1u) << "drawing tests run on";

    // The key comes while the program pauses, and the paused test takes it.
    const uint64_t pauses_before = m->key_test_pauses;
    std::thread typist([&] {
        for (;;) {
            {
                pc::MachineLock lock(*m);
                if (m->key_test_pauses > pauses_before + 2) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pc::push_key(pc::machine(), 0x1E61);
    });
    const uint64_t counted_before = m->key_waiting_tests;
    int tests = 0;
    pc::Registers r;
    do {
        r = keyboard(0x0100);
        ++tests;
    } while (r.zero_flag() && tests < 1000000);
    typist.join();
    EXPECT_EQ(r.ax, 0x1E61);
    // Some thirty idle tests before the pauses begin, then one pause a test until the key.
    EXPECT_LE(static_cast<uint64_t>(tests), m->key_test_pauses - pauses_before + 40)
        << "the test that the key came in took it";
    EXPECT_EQ(m->key_waiting_tests - counted_before, static_cast<uint64_t>(tests))
        << "a paused test counts once";
}

TEST_F(MachineTest, StoreKeystrokeFunction) {
    pc::Registers r;
    r.ax = 0x0500;
    r.cx = 0x2C7A;
    pc::int16(r);
    EXPECT_EQ(r.al(), 0);
    EXPECT_EQ(keyboard(0x1000).ax, 0x2C7A);
}

}  // namespace
