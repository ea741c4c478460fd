// kalderon through pcrun: the screens, the keys over a picture, and the ends of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/model/display.h"
#include "tests/support/pcrun_test.h"

namespace {

using pctest::RunResult;

// The program's own line ends reach the console as CR LF.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

RunResult run(const std::string& keys, const std::vector<std::string>& args = {},
              std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--keys", keys});
    return pctest::run_pcrun(options, "kalderon", args);
}

const std::string kPrompt =
    "Please Select your Video Mode by hitting a Function Key (F1, F2, F3, F4,...) \n";
const std::string kLastLine =
    "The program will begin with the full Mandelbrot Set as a starting point. ";

const std::string kHelpScreen = crlf(
    "\n\n\n"
    "kalderon                      Version 2.1                by the pcrevival team\n"
    "\n"
    "The useful keys you can hit while this program is running are:\n"
    "\n"
    "  PageUp            Shrink the Zoom Box (Zoom in)  \n"
    "  PageDown          Expand the Zoom Box (Zoom out) \n"
    "  Cursor Keys       Move the Zoom Box Left, Right, Up, or Down (Panning)\n"
    "  Ctrl-Cursor-Keys  Pan as above, but quickly (may require an Enhanced KBD)\n"
    "  End or Enter      Redraw (full screen) the area inside the Zoom Box \n"
    "  F1,F2,F3,F4...    Select a new Video Mode and THEN Redraw\n"
    "                    (See Instructions Below for a complete Video Mode list)\n"
    "  Home              Redraw Previous screen (you can 'back out' recursively)\n"
    "  Tab               Display the Screen or Zoom-Box X and Y Coordinates\n"
    "  Insert            Restart the program (at this screen)\n"
    "  Delete or Esc     Stop the program and return to MSDOS\n"
    "\n"
    "Hitting any key while the program is drawing will stop the drawing immediately\n"
    "to perform the function.   This means you can begin Zooming and Panning (or\n"
    "anything else) as soon as you see something interesting.  If you haven't yet\n"
    "hit a key when the screen is finished, the program will beep and wait for you.\n"
    "\n" +
    kPrompt +
    "    (Or hit the <ENTER> key to see a complete list of supported Video modes) \n" +
    kLastLine);

std::string list_page(const std::string& rows, int empty_lines) {
    return crlf("\n\n\nThe current list of supported Video Adapters and Modes includes:\n\n"
                "     Video Adapter & Mode     Comments                        Resolution Colors\n\n" +
                rows + std::string(static_cast<size_t>(empty_lines), '\n') +
                "    (Hit the <ENTER> key to see another page of supported Video modes) \n\n" +
                kPrompt +
                "    (Notation:  F1, SF1, CF1, AF1 == Normal-, Shift-, Control- or Alt-F1) \n"
                "       a 'B' on the right means video access is via the BIOS (s-l-o-w-l-y)\n" +
                kLastLine);
}

const std::string kPage1 = list_page(
    "F1   IBM Low-Rez EGA          Quick, but chunky                320 x 200   16  \n"
    "F2   IBM 16-Color EGA         Slower, but lots nicer           640 x 350   16  \n"
    "F3   IBM 256-Color MCGA       Quick, LOTS of colors            320 x 200  256  \n"
    "F4   IBM 16-Color VGA         Nice, high resolution            640 x 480   16  \n"
    "F5   IBM 4-Color CGA          (Ugh, Yuck, Bleah)               320 x 200    4 B\n"
    "F6   IBM Hi-Rez B&W CGA       (Monochrome Fractals)            640 x 200    2 B\n"
    "F7   IBM B&W EGA              (Monochrome Fractals)            640 x 350    2  \n"
    "F8   IBM B&W VGA              (Monochrome Fractals)            640 x 480    2  \n"
    "F9   IBM Med-Rez EGA          (Silly, but it's there!)         640 x 200   16  \n"
    "F10  ATI EGA Wonder           UNTESTED: may not work           640 x 480   16 B\n"
    "SF1  ATI EGA Wonder           UNTESTED: may not work           800 x 560   16 B\n"
    "SF2  Everex EVGA              UNTESTED: may not work           800 x 600   16  \n"
    "SF3  Everex EVGA              UNTESTED: may not work           512 x 480  256 B\n"
    "SF4  Everex EVGA              UNTESTED: may not work           640 x 350  256 B\n",
    1);

const std::string kPage2 = list_page(
    "SF5  Paradise VGA             UNTESTED: may not work           640 x 400  256 B\n"
    "SF6  Paradise VGA             UNTESTED: may not work           640 x 480  256 B\n"
    "SF7  Paradise VGA             UNTESTED: may not work           800 x 600   16 B\n"
    "SF8  Paradise EGA-480         UNTESTED: may not work           640 x 480   16 B\n"
    "SF9  VEGA VGA                 UNTESTED: may not work           640 x 350  256 B\n"
    "SF10 VEGA VGA                 UNTESTED: may not work           640 x 400  256 B\n"
    "CF1  VEGA VGA                 UNTESTED: may not work           640 x 480  256 B\n"
    "CF2  VEGA VGA                 UNTESTED: may not work           720 x 512   16 B\n"
    "CF3  VEGA VGA                 UNTESTED: may not work           720 x 512  256 B\n"
    "CF4  VEGA VGA                 UNTESTED: may not work           800 x 600   16 B\n"
    "CF5  VEGA VGA                 UNTESTED: may not work           800 x 600  256 B\n"
    "CF6  VEGA VGA                 UNTESTED: may not work           960 x 720   16 B\n"
    "CF7  VEGA VGA                 UNTESTED: may not work          1024 x 768   16 B\n"
    "CF8  AT&T 6300                UNTESTED: may not work           640 x 200   16 B\n",
    1);

const std::string kPage3 = list_page(
    "CF9  AT&T 6300                UNTESTED: may not work           640 x 400    2 B\n"
    "CF10 AT&T 6300                UNTESTED: may not work           640 x 400   16 B\n",
    13);

std::string boundaries(const char* x0, const char* x1, const char* y0, const char* y1) {
    return crlf(std::string(" The Current Screen Boundaries are: \n") + "     Xmin = " + x0 +
                " \n" + "     Xmax = " + x1 + " \n" + "     Ymin = " + y0 + " \n" +
                "     Ymax = " + y1 + " \n");
}

const std::string kFullView =
    boundaries("-2.000000000", " 1.000000000", "-1.500000000", " 1.500000000");

// --- the help screen and the mode list ---

TEST(KalderonScreens, HelpScreenAndFourListPages) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run("Enter Enter Enter Enter shot:" + dir + "/list.json Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, kHelpScreen + kPage1 + kPage2 + kPage3 + kPage1);

    // The screen scrolls each page up under the one before; the cursor waits behind the prompt.
    const pctest::Shot shot = pctest::read_shot(dir + "/list.json");
    EXPECT_TRUE(shot.text);
    EXPECT_EQ(shot.mode, 3);
    EXPECT_EQ(shot.row_utf8(25), kLastLine + std::string(pc::kTextColumns - kLastLine.size(), ' '));
    EXPECT_EQ(shot.cursor_row, 25);
    EXPECT_EQ(shot.cursor_col, static_cast<int>(kLastLine.size()) + 1);
    EXPECT_EQ(shot.row_utf8(5).substr(0, 79),
              "F1   IBM Low-Rez EGA          Quick, but chunky                320 x 200   16  ");
}

TEST(KalderonScreens, HelpScreenIgnoresKeysWithoutAMeaningThere) {
    // Alt-F1 names no row; keypad Enter is not Enter; the picture keys mean nothing here.
    const RunResult r = run("A-F1 KpEnter Home PgUp Tab Left End C-Down Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, kHelpScreen);
}

TEST(KalderonScreens, FunctionKeysChooseTheModeToDrawIn) {
    struct Case { const char* keys; int mode, ax, bx, width, height, colors; };
    const Case cases[] = {
        {"S-F10", 0x5E, 0x5E, 0, 640, 400, 256},            // row 19
        {"C-F10", 0x42, 0x42, 0, 640, 400, 16},             // row 29
        {"F3 poll:1 F1", 0x0D, 0x0D, 0, 320, 200, 16},      // a new mode over a picture
        {"F3 poll:1 A-F1", 0x13, 0x13, 0, 320, 200, 256},   // Alt-F1 names no row
        // Row 12 sets its mode with AX = 0070h and BX = 13h: `mode` is BX, like mode 13h's.
        {"S-F3", 0x13, 0x70, 0x13, 512, 480, 256},
    };
    for (const Case& c : cases) {
        const std::string dir = pctest::make_temp_dir();
        const RunResult r =
            run(std::string(c.keys) + " poll:1 Tab shot:" + dir + "/mode.json Esc");
        EXPECT_EQ(r.exit_code, 0) << c.keys << r.stderr_text;
        const pctest::Shot shot = pctest::read_shot(dir + "/mode.json");
        EXPECT_FALSE(shot.text) << c.keys;
        EXPECT_EQ(shot.mode, c.mode) << c.keys;
        EXPECT_EQ(shot.ax, c.ax) << c.keys;
        EXPECT_EQ(shot.bx, c.bx) << c.keys;
        EXPECT_EQ(shot.width, c.width) << c.keys;
        EXPECT_EQ(shot.height, c.height) << c.keys;
        EXPECT_EQ(shot.colors, c.colors) << c.keys;
    }
}

// --- the command line ---

TEST(KalderonCommandLine, StartingViews) {
    struct Case {
        std::vector<std::string> args;
        std::string view;
    };
    const Case cases[] = {
        {{}, kFullView},
        {{"-0.5"}, kFullView},
        {{"-0.5", "0.5", "-0.5"}, kFullView},
        {{"-0.75", "-0.74", "0.1", "0.11"},
         boundaries("-0.750000000", "-0.739999812", " 0.099999813", " 0.109999999")},
        {{"abc", "0.5", "-0.5", "0.5"},
         boundaries(" 0.000000000", " 0.500000186", "-0.500000186", " 0.500000000")},
        // All four read as 0.0: a view of 100 units, too narrow for 320 columns, is drawn
        // with steps of one unit and trimmed to the 319 by 199 units drawn.
        {{"abc", "xyz", "no", "way"},
         boundaries(" 0.000000000", " 0.000000594", "-0.000000371", " 0.000000000")},
        {{"-1", "5", "-1", "1", "ignored"},
         boundaries("-1.000000000", " 1.000000186", "-1.000000186", " 1.000000000")},
        // Decimal numbers only: hexadecimal reads as 0 (it stops at the x), inf and nan as 0.0.
        {{"0x0.8", "1", "-1.5", "1.5"},
         boundaries(" 0.000000000", " 1.000000186", "-1.500000186", " 1.500000000")},
        {{"inf", "1", "nan", "1"},
         boundaries(" 0.000000000", " 1.000000186", "-0.000000186", " 1.000000000")},
    };
    for (const Case& c : cases) {
        // The Tab stops the drawing at once and writes the view being drawn.
        const RunResult r = run("F3 poll:1 Tab Esc", c.args);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.transcript, kHelpScreen + c.view) << c.args.size();
    }
}

// --- the picture and the zoom box ---

TEST(KalderonPicture, CompletePictureBeepsAndTabShowsTheFullView) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run("F3 Tab Esc", {}, {"--shot", dir + "/end.json"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, kHelpScreen + "\a" + kFullView);
    const pctest::Shot shot = pctest::read_shot(dir + "/end.json");
    EXPECT_TRUE(shot.text);
    EXPECT_EQ(shot.mode, 3);
}

TEST(KalderonPicture, FirstShrinkStepsOfThreeScreens) {
    struct Case { const char* key; std::string view; };
    const Case cases[] = {
        {"F3", boundaries("-1.924764901", " 0.924764458", "-1.424622994", " 1.424623119")},
        {"F4", boundaries("-1.924882650", " 0.924881801", "-1.424843162", " 1.424843431")},
        {"C-F7", boundaries("-1.906158388", " 0.906157432", "-1.406127457", " 1.406127781")},
    };
    for (const Case& c : cases) {
        const RunResult r = run(std::string(c.key) + " poll:1 PgUp Tab Esc");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.transcript, kHelpScreen + c.view) << c.key;
    }
}

TEST(KalderonPicture, NineteenShrinksThenARefusedTwentieth) {
    std::string keys = "F3 poll:1";
    for (int i = 0; i < 19; ++i) keys += " PgUp";
    keys += " Tab PgUp Tab Esc";
    const RunResult r = run(keys);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string smallest =
        boundaries("-0.570533127", "-0.429467317", "-0.067839131", " 0.067839256");
    EXPECT_EQ(r.transcript, kHelpScreen + smallest + smallest);
}

TEST(KalderonPicture, ShrinkThenExpandGivesTheWholeScreenAgain) {
    const RunResult r = run("F3 poll:1 PgUp PgDn Tab Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    // The box over the whole screen frames the columns drawn, a little inside the view.
    EXPECT_EQ(r.transcript,
              kHelpScreen +
                  boundaries("-2.000000000", " 0.999999557", "-1.499999875", " 1.500000000"));
}

TEST(KalderonPicture, FirstShrinkOn640x350CannotBeExpanded) {
    const RunResult r = run("F2 poll:1 PgUp Tab PgDn Tab Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string box =
        boundaries("-1.924882650", " 0.924881801", "-1.465615913", " 1.465616047");
    EXPECT_EQ(r.transcript, kHelpScreen + box + box);
}

TEST(KalderonPicture, KeyDuringTheDrawingStopsItAndTakesEffect) {
    const std::string dir = pctest::make_temp_dir();
    const RunResult r = run("F3 poll:40 PgUp shot:" + dir + "/half.pgm Tab Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    // No beep; the shrink took effect at once.
    EXPECT_EQ(r.transcript,
              kHelpScreen +
                  boundaries("-1.924764901", " 0.924764458", "-1.424622994", " 1.424623119"));
    const pctest::Pixels px = pctest::read_pgm(dir + "/half.pgm");
    ASSERT_EQ(px.width, 320);
    ASSERT_EQ(px.height, 200);
    // The top is drawn (colours 1..149 only), the bottom rows not yet reached; the outline
    // of the shrunken box lies over both in colour 15.
    EXPECT_NE(px.at(100, 1), 0);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(px.at(x, 199), 0) << x;
    EXPECT_EQ(px.at(8, 5), 15);
    EXPECT_EQ(px.at(311, 194), 15);
}

// Keys of the enhanced keyboard alone stop a drawing too, in each way of writing pixels: the
// second test for a key, at pixel 2797 of a 320 x 200 picture, finds the key and leaves it for
// the wait loop. A box key then outlines the whole screen; F11 and F12 mean nothing there.
TEST(KalderonPicture, EnhancedKeysStopTheDrawingInEveryAccessMethod) {
    struct Mode { const char* key; uint8_t outline; };  // outline: the box's colour
    const Mode modes[] = {{"F3", 15}, {"F1", 15}, {"F5", 3}};  // linear, planar, BIOS
    struct Key { const char* name; bool box_key; };
    const Key keys[] = {{"C-Up", true}, {"C-Down", true}, {"F11", false}, {"F12", false}};
    const size_t kStop = 2797;
    for (const Mode& mode : modes) {
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(mode.key) + " " + key.name);
            const std::string dir = pctest::make_temp_dir();
            const RunResult r = run(std::string(mode.key) + " poll:2 " + key.name + " shot:" +
                                    dir + "/stopped.pgm Esc");
            EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
            EXPECT_EQ(r.transcript, kHelpScreen) << "no beep";
            const pctest::Pixels px = pctest::read_pgm(dir + "/stopped.pgm");
            ASSERT_EQ(px.width, 320);
            ASSERT_EQ(px.height, 200);
            EXPECT_EQ(px.data[0], key.box_key ? mode.outline : 1);
            EXPECT_NE(px.data[kStop - 1], 0) << "the last pixel before the stop is drawn";
            for (size_t i = kStop; i < px.data.size(); ++i) {
                const size_t x = i % 320, y = i / 320;
                const bool edge = x == 0 || x == 319 || y == 199;
                if (px.data[i] == 0) continue;
                ASSERT_TRUE(key.box_key && edge && px.data[i] == mode.outline) << "pixel " << i;
            }
        }
    }
}

// Through the 84-key functions a Ctrl-arrow still arrives and moves the box by 5 rows.
TEST(KalderonPicture, StandardKeyboardCtrlDownMovesTheBox) {
    const RunResult r = run("F3 PgUp PgUp C-Down Tab Esc", {}, {"--keyboard", "standard"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript,
              kHelpScreen + "\a" +
                  boundaries("-1.849529803", " 0.849529359", "-1.424622994", " 1.273869356"));
}

TEST(KalderonPicture, EnterWithoutABoxKeyAddsNoHistoryEntry) {
    // View A, then B (the shrunken box), then B again; Home goes back to A, not to B.
    const RunResult r = run("F3 poll:1 PgUp End poll:1 Enter poll:1 Home poll:1 Tab Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, kHelpScreen + kFullView);
}

// The four numbers of every boundaries text in the transcript, in order.
std::vector<std::vector<double>> all_boundaries(const std::string& transcript) {
    std::vector<std::vector<double>> all;
    const std::string heading = " The Current Screen Boundaries are: ";
    for (size_t at = transcript.find(heading); at != std::string::npos;
         at = transcript.find(heading, at + 1)) {
        std::vector<double> v;
        size_t pos = at;
        for (const char* label : {"Xmin = ", "Xmax = ", "Ymin = ", "Ymax = "}) {
            pos = transcript.find(label, pos);
            if (pos == std::string::npos) break;
            v.push_back(std::stod(transcript.substr(pos + 7, 12)));
        }
        all.push_back(v);
    }
    return all;
}

TEST(KalderonPicture, ResolutionLimitThenHome) {
    // Zooming in by the smallest box: the sixth zoom finds no positive step.
    std::string zoom = " poll:1";
    for (int i = 0; i < 19; ++i) zoom += " PgUp";
    zoom += " Enter";
    std::string keys = "F3";
    for (int picture = 0; picture < 6; ++picture) keys += zoom;
    keys += " poll:1 Tab PgUp C-Left Tab Home poll:1 PgUp Tab Esc";
    const RunResult r = run(keys);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;

    const std::vector<std::vector<double>> shown = all_boundaries(r.transcript);
    ASSERT_EQ(shown.size(), 3u);
    for (const std::vector<double>& v : shown) ASSERT_EQ(v.size(), 4u);
    const double unit = 1.0 / 536870912.0;
    // At the limit the view is exactly what is drawn with steps of one unit...
    EXPECT_NEAR(shown[0][1] - shown[0][0], 319 * unit, 2e-9);
    EXPECT_NEAR(shown[0][3] - shown[0][2], 199 * unit, 2e-9);
    // ...and the box keys do nothing.
    EXPECT_EQ(shown[1], shown[0]);
    // Home drew the picture before, whose box works again: one shrink takes 8 columns and
    // 5 rows off each side of a picture drawn with steps of one unit.
    EXPECT_NEAR(shown[2][1] - shown[2][0], 303 * unit, 2e-9);
    EXPECT_NEAR(shown[2][3] - shown[2][2], 189 * unit, 2e-9);
}

// --- restart and the ends ---

TEST(KalderonFlow, InsertRestartsWithTheCommandLineView) {
    const RunResult r = run("F3 poll:1 PgUp Enter poll:1 Ins F3 poll:1 Tab Esc",
                            {"-0.75", "-0.74", "0.1", "0.11"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript,
              kHelpScreen + kHelpScreen +
                  boundaries("-0.750000000", "-0.739999812", " 0.099999813", " 0.109999999"));
}

TEST(KalderonFlow, InsertOnTheHelpScreenShowsItAgain) {
    const RunResult r = run("Enter Ins Enter Esc");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript, kHelpScreen + kPage1 + kHelpScreen + kPage1);
}

TEST(KalderonFlow, QuitKeysEndWithStatusZeroInTextMode) {
    for (const char* quit : {"Esc", "Del", "Break"}) {
        for (const char* from : {"", "F3 poll:1 "}) {
            const std::string dir = pctest::make_temp_dir();
            const RunResult r =
                run(std::string(from) + quit, {}, {"--shot", dir + "/end.json"});
            EXPECT_EQ(r.exit_code, 0) << from << quit << r.stderr_text;
            EXPECT_EQ(r.transcript, kHelpScreen) << from << quit;
            const pctest::Shot shot = pctest::read_shot(dir + "/end.json");
            EXPECT_TRUE(shot.text) << from << quit;
            EXPECT_EQ(shot.mode, 3) << from << quit;
        }
    }
}

TEST(KalderonFlow, OlderProcessorsAreRefused) {
    struct Case { const char* cpu; const char* name; };
    for (const Case& c : {Case{"80286", "80286"}, Case{"8086", "8086"}, Case{"80186", "80186"}}) {
        const RunResult r = run("Esc", {}, {"--cpu", c.cpu});
        EXPECT_EQ(r.exit_code, 1) << c.cpu;
        EXPECT_EQ(r.transcript,
                  crlf(std::string("\n\n\a I'm sorry.   This program requires an 80386-based PC, "
                                   "and my\n poking around has determined that this is more "
                                   "like an ") +
                       c.name + ".\n\n"));
    }
    const RunResult real_mode = run("Esc", {}, {"--cpu", "80386"});
    EXPECT_EQ(real_mode.exit_code, 0);
    EXPECT_EQ(real_mode.transcript, kHelpScreen);
}

}  // namespace
