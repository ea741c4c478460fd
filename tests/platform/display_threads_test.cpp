// A front end takes snapshots on its own thread while the program draws on another: every
// way a program changes the screen (mode sets, BIOS pixels, stores to A000h and B800h,
// console text, teletype over graphics, the bell, the graphics library) against take_snapshot, video_generation
// and push_key; and the front end closed (quit_machine) while the program waits for a key,
// tests for one and waits for the retrace on the real clock. Run under ThreadSanitizer, this
// is the proof that the lock rule holds; in the other builds it checks that the snapshots
// stay whole and the waits end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "machine_fixture.h"
#include "pc/bus.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/model/display.h"
#include "pc/model/keys.h"
#include "pc/model/machine.h"

namespace {

// The program's side, with the fixture's short forms of the BIOS calls.
class DisplayThreads : public MachineTest {
protected:
    static void pixels(int count, uint8_t colour);
    static void teletype(const char* text);
    static void draw_round(int round);
};

void DisplayThreads::pixels(int count, uint8_t colour) {
    for (int i = 0; i < count; ++i) {
        video(static_cast<uint16_t>(0x0C00 | colour), 0, static_cast<uint16_t>(i * 7 % 300),
              static_cast<uint16_t>(i % 190));
    }
}

void DisplayThreads::teletype(const char* text) {
    for (const char* p = text; *p; ++p) video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*p)), 0x000F);
}

// Takes the keys the front end typed, as a program polling the keyboard does.
void take_keys() {
    for (;;) {
        pc::Registers r;
        r.ax = 0x0100;
        pc::int16(r);
        if (r.zero_flag()) return;
        r.ax = 0x0000;
        pc::int16(r);
    }
}

// One round of everything a program does to the screen.
void DisplayThreads::draw_round(int round) {
    const uint8_t colour = static_cast<uint8_t>(round & 15);

    video(0x0003);  // text: stores to B800h, console text with a bell, the cursor
    for (uint16_t i = 0; i < pc::kTextRowBytes * 3; i += 2) {
        pc::poke(0xB800, i, static_cast<uint8_t>('A' + round % 26));
        pc::poke(0xB800, static_cast<uint16_t>(i + 1), 0x1E);
    }
    pc::console_goto(1, 5);
    pc::console_text_color(colour);
    pc::console_write("lines of text\r\n\a");
    video(0x0100, 0, 0x0607);  // cursor shape
    take_keys();

    video(0x0012);  // planar: BIOS pixels, stores through the graphics controller, teletype
    pixels(200, colour);
    pc::outp(0x3C4, 2);
    pc::outp(0x3C5, 0x0F);
    for (uint16_t i = 0; i < 400; ++i) pc::poke(0xA000, i, 0xAA);
    teletype("over the picture\r\n\a");

    video(0x0013);  // linear: BIOS pixels and stores to A000h
    pixels(200, static_cast<uint8_t>(round * 5));
    for (uint16_t i = 0; i < 640; ++i) pc::poke(0xA000, i, static_cast<uint8_t>(i));
    teletype("256\a");

    video(0x0004);  // a BIOS-only mode: pixels and teletype
    pixels(200, static_cast<uint8_t>(round & 3));
    teletype("cga");
    video(0x0070, 0x02);  // the extended planar mode
    pixels(100, colour);
    take_keys();

    pc::graph_open();  // the graphics library: lines, text and a clear on mode 12h
    pc::graph_set_color(colour);
    for (int16_t i = 0; i < 48; ++i) pc::graph_line(0, static_cast<int16_t>(i * 10), 639, static_cast<int16_t>(479 - i * 10));
    pc::graph_text(8, 8, "wire");
    pc::graph_clear();
    pc::graph_close();
}

TEST_F(DisplayThreads, SnapshotsWhileAProgramDraws) {
    // The program draws until the front end has taken enough snapshots to have met it in
    // every part of a round (a round is quick; a snapshot of a large mode is not).
    constexpr int kMinRounds = 12;
    constexpr int kMaxRounds = 5000;
    constexpr int kWantedSnapshots = 300;
    std::atomic<int> snapshots_taken{0};
    std::atomic<bool> done{false};
    int rounds = 0;
    std::thread program([&] {
        while (rounds < kMinRounds ||
               (snapshots_taken.load() < kWantedSnapshots && rounds < kMaxRounds)) {
            draw_round(rounds++);
        }
        done.store(true);
    });

    // The front end: snapshots as fast as it can, a key now and then.
    auto screen = std::make_unique<pc::Screen>();
    int snapshots = 0;
    uint32_t seen = 0;
    while (!done.load()) {
        const uint32_t generation = pc::video_generation(*m);
        if (generation != seen || snapshots % 16 == 0) {
            pc::take_snapshot(*m, *screen);
            seen = screen->generation;
            snapshots_taken.store(++snapshots);
            // Whatever moment it caught, the snapshot describes one mode whole.
            if (screen->text) {
                EXPECT_EQ(screen->width, pc::kTextColumns * pc::kCellWidth);
                EXPECT_EQ(screen->height, pc::kTextRows * pc::kCellHeight);
            } else {
                EXPECT_GT(screen->width, 0);
                EXPECT_LE(screen->width, pc::kMaxScreenWidth);
                EXPECT_LE(screen->height, pc::kMaxScreenHeight);
                EXPECT_LE(screen->overlay_columns, pc::kMaxOverlayColumns);
                EXPECT_LE(screen->overlay_rows, pc::kMaxOverlayRows);
                for (int i = 0; i < screen->width * screen->height; i += 97) {
                    ASSERT_LT(screen->pixels[i], screen->colors);
                }
            }
        }
        if (snapshots % 8 == 0) {
            pc::push_key(*m, pc::char_word('k'));
            char name[pc::kProgramNameSize];
            pc::program_name(*m, name);
        }
        std::this_thread::yield();
    }
    program.join();

    pc::take_snapshot(*m, *screen);
    EXPECT_EQ(screen->bells, 3u * static_cast<uint32_t>(rounds));
    EXPECT_GT(snapshots, 0);
}

// A shown machine (real clock, key tests that pause when they spin): the front end's thread
// types and closes it (quit_machine) while the program's thread tests for keys, waits for
// retraces and waits for a key, once in each. The program here is no started program, so the
// close does not end it: every wait goes on to its end (a key, a retrace) before and after.
TEST_F(DisplayThreads, QuitWhileTheProgramWaits) {
    enum Phase { testing_keys = 1, waiting_for_retraces = 2, waiting_for_a_key = 3 };
    constexpr int kRounds = 3;
    for (const int quit_in : {testing_keys, waiting_for_retraces, waiting_for_a_key}) {
        SCOPED_TRACE(quit_in);
        pc::Machine* shown = pc::create_private_machine();
        pc::attach_machine(shown);
        pc::set_display(*shown, pc::DisplayKind::window);
        pc::set_frame_clock(*shown, pc::FrameClock::real);
        std::atomic<int> phase{0};
        std::atomic<int> keys_taken{0};
        std::atomic<int> rounds_done{0};
        std::thread program([&] {
            for (int round = 0; round < kRounds; ++round) {
                phase.store(testing_keys);
                for (int i = 0; i < 64; ++i) {  // the later ones pause: nothing else happens
                    pc::Registers r;
                    r.ax = 0x1100;
                    pc::int16(r);
                }
                phase.store(waiting_for_retraces);
                for (int i = 0; i < 4; ++i) pc::inp(0x3DA);  // sleeps to the retrace's edges
                phase.store(waiting_for_a_key);
                pc::Registers r;
                r.ax = 0x1000;
                pc::int16(r);
                if (r.ax == pc::char_word('q')) ++keys_taken;
                phase.store(0);
                rounds_done.store(round + 1);
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            while (phase.load() < quit_in) std::this_thread::yield();
            if (round == 1) pc::quit_machine(*shown);
            while (phase.load() != waiting_for_a_key) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pc::push_key(*shown, pc::char_word('q'));
            // The round's end, by its count: the next round may be waiting for a key already.
            while (rounds_done.load() <= round) std::this_thread::yield();
        }
        program.join();
        EXPECT_EQ(keys_taken.load(), kRounds);
        EXPECT_TRUE(pc::quit_requested(*shown));
    }
}

}  // namespace
