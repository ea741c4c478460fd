// meshview run whole through pcrun: its screens, the animation's end and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "mesh_fixtures.h"
#include "tests/support/pcrun_test.h"

namespace {

using pctest::run_pcrun;

const char kCredit[] = "meshview - przegladarka siatek 3D Studio, projekt pcrevival";

std::string trimmed_row(const pctest::Shot& s, int row) {
    std::string r = s.row_utf8(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

int count_colour(const pctest::Pixels& p, uint8_t colour, int y_from, int y_to) {
    int n = 0;
    for (int y = y_from; y <= y_to; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) == colour;
    return n;
}

TEST(MeshviewEndToEnd, PromptScreenAndAnEmptyName) {
    std::string dir = pctest::make_temp_dir();
    pctest::RunResult r = run_pcrun(
        {"--keys", "shot:" + dir + "/prompt.json Enter", "--shot", dir + "/end.json"}, "meshview",
        {}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;

    pctest::Shot prompt = pctest::read_shot(dir + "/prompt.json");
    ASSERT_TRUE(prompt.text);
    const char* const rows[] = {
        "               Podaj nazwe pliku 3D STUDIO w formacie ASCii.",
        "UWAGI:",
        "1.Plik nie moze byc podzielony na strony -> a wiec nalezy wymazac z",
        "  niego slowa PAGE nr i towarzyszace im puste linie.",
        "2.Plik moze zawierac tylko jedna figure <- druga nie zostanie",
        "  odczytana.",
        "3.Figura nie moze miec tekstury.",
        "",
        "?",
    };
    for (int row = 1; row <= 9; ++row) EXPECT_EQ(trimmed_row(prompt, row), rows[row - 1]) << row;
    EXPECT_EQ(prompt.attr(16, 1) & 0x0F, 2);  // green
    EXPECT_EQ(prompt.attr(1, 2) & 0x0F, 7);   // light grey
    EXPECT_EQ(prompt.attr(1, 9) & 0x0F, 7);
    EXPECT_EQ(prompt.cursor_col, 2);
    EXPECT_EQ(prompt.cursor_row, 9);

    pctest::Shot end = pctest::read_shot(dir + "/end.json");
    ASSERT_TRUE(end.text);  // graphics was never opened
    EXPECT_EQ(trimmed_row(end, 9), "?");
    EXPECT_EQ(trimmed_row(end, 10), "");
    EXPECT_EQ(trimmed_row(end, 11), kCredit);
    EXPECT_EQ(trimmed_row(end, 12), "Koniec.");
    EXPECT_EQ(r.transcript.find("Dowolny"), std::string::npos);
}

// A typed name is cut to 13 characters; the end screen gives the header's counts in the
// colour last set (white), then the credit.
TEST(MeshviewEndToEnd, TypedNameShowsTheMeshAndTheEndScreen) {
    std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/abcdefghi.asc", meshtest::sample_mesh("5"));
    pctest::RunResult r = run_pcrun(
        {"--keys", "\"abcdefghi.ascQQ\" Enter poll:1 Space", "--shot", dir + "/end.json"},
        "meshview", {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    pctest::Shot end = pctest::read_shot(dir + "/end.json");
    ASSERT_TRUE(end.text);
    EXPECT_EQ(end.mode, 3);
    EXPECT_EQ(trimmed_row(end, 1), "Vertices: 3(ilosc punktow)");
    EXPECT_EQ(trimmed_row(end, 2), "Faces: 1(ilosc lin)");
    EXPECT_EQ(trimmed_row(end, 3), "");
    EXPECT_EQ(trimmed_row(end, 4), "");
    EXPECT_EQ(trimmed_row(end, 5), kCredit);
    EXPECT_EQ(end.attr(1, 1) & 0x0F, 15);
}

// A DOS name ignores case, at the prompt and on the command line.
TEST(MeshviewEndToEnd, NamesIgnoreCase) {
    std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/torus.asc", meshtest::sample_mesh("5"));
    for (const char* how : {"prompt", "command line"}) {
        SCOPED_TRACE(how);
        const bool typed = std::string(how) == "prompt";
        pctest::RunResult r = run_pcrun(
            {"--keys", std::string(typed ? "\"TORUS.ASC\" Enter " : "") + "poll:1 Space", "--shot",
             dir + "/end.json"},
            "meshview", typed ? std::vector<std::string>{} : std::vector<std::string>{"Torus.Asc"}, dir);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        pctest::Shot end = pctest::read_shot(dir + "/end.json");
        EXPECT_EQ(trimmed_row(end, 1), "Vertices: 3(ilosc punktow)");
    }
}

// A name with Polish letters typed at the prompt (code-page bytes) opens the file whose Linux
// name has them in UTF-8, as the same name given on the command line does.
TEST(MeshviewEndToEnd, PolishLettersTypedAtThePromptOpenTheFile) {
    std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/\xC5\xBC\xC3\xB3\xC5\x82w.asc", meshtest::sample_mesh("5"));  // "żółw.asc"
    for (const char* how : {"prompt", "command line"}) {
        SCOPED_TRACE(how);
        const bool typed = std::string(how) == "prompt";
        pctest::RunResult r = run_pcrun(
            {"--keys", std::string(typed ? "\"\xC5\xBC\xC3\xB3\xC5\x82w.asc\" Enter " : "") + "poll:1 Space",
             "--shot", dir + "/end.json"},
            "meshview", typed ? std::vector<std::string>{} : std::vector<std::string>{"\xC5\xBC\xC3\xB3\xC5\x82w.asc"},
            dir);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(trimmed_row(pctest::read_shot(dir + "/end.json"), 1), "Vertices: 3(ilosc punktow)");
    }
}

// The README's example, as written there: started in the folder of the samples, the prompt
// takes each sample's name and shows the mesh.
TEST(MeshviewEndToEnd, ReadmeExampleOpensTheSamplesByTheirNames) {
    const std::string readme = pctest::read_file(std::string(PC_SOURCE_DIR) + "/README.md");
    // "    cd FOLDER && ../run meshview      # then type NAME (or OTHER) and Enter"
    const size_t line = readme.find(" && ../run meshview ");
    ASSERT_NE(line, std::string::npos) << "the README's meshview example";
    const size_t start = readme.rfind("\n", line) + 1;
    const std::string example = readme.substr(start, readme.find('\n', line) - start);
    auto between = [&](const std::string& before, const std::string& after) {
        const size_t from = example.find(before);
        if (from == std::string::npos) return std::string();
        const size_t to = example.find(after, from + before.size());
        return to == std::string::npos ? std::string() : example.substr(from + before.size(), to - from - before.size());
    };
    const std::string names[] = {between("# then type ", " (or "), between(" (or ", ") and Enter")};
    ASSERT_NE(names[0], "") << example;
    ASSERT_NE(names[1], "") << example;
    const std::string folder = std::string(PC_SOURCE_DIR) + "/" + between("cd ", " && ");
    const std::string dir = pctest::make_temp_dir();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        pctest::RunResult r = run_pcrun(
            {"--keys", "\"" + name + "\" Enter poll:1 Space", "--shot", dir + "/end.json"}, "meshview", {},
            folder);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const pctest::Shot end = pctest::read_shot(dir + "/end.json");
        EXPECT_EQ(trimmed_row(end, 1).rfind("Vertices: ", 0), 0u) << trimmed_row(end, 1);
        EXPECT_EQ(trimmed_row(end, 5), kCredit);
    }
}

// With the name on the command line no text screen comes first. The frame is on the screen
// through both retrace waits of a pass; the text at the bottom lasts only the first pass.
TEST(MeshviewEndToEnd, CommandLineNameGoesStraightToTheWireFrame) {
    std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/sample.asc", meshtest::sample_mesh("5"));
    pctest::RunResult r = run_pcrun(
        {"--keys", "frame:1 shot:" + dir + "/first.pgm frame:2 shot:" + dir +
                       "/second.pgm poll:1 Space", "--shot", dir + "/end.json"},
        "meshview", {"sample.asc"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.transcript.find("Podaj"), std::string::npos);

    pctest::Pixels first = pctest::read_pgm(dir + "/first.pgm");
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    for (int x = 270; x <= 370; ++x) ASSERT_EQ(first.at(x, 150), 4) << x;  // the edge a-b
    EXPECT_EQ(first.at(320, 250), 4);                                        // end of b-c
    EXPECT_EQ(count_colour(first, 4, 0, 479), 101 + 101 - 1);
    EXPECT_GT(count_colour(first, 15, 470, 477), 50);  // "Dowolny klawisz -> koniec"

    pctest::Pixels second = pctest::read_pgm(dir + "/second.pgm");
    EXPECT_GT(count_colour(second, 4, 0, 479), 150);
    EXPECT_EQ(count_colour(second, 15, 0, 479), 0);

    pctest::Shot end = pctest::read_shot(dir + "/end.json");
    EXPECT_EQ(trimmed_row(end, 1), "Vertices: 3(ilosc punktow)");
}

// A key that arrives at the first retrace wait stops nothing at once: the frame is still shown
// at the second wait, and only then does the pass clear, turn and find the key.
TEST(MeshviewEndToEnd, KeyEndsTheAnimationOnlyAfterAWholePass) {
    std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/sample.asc", meshtest::sample_mesh("5"));
    pctest::RunResult r = run_pcrun(
        {"--keys", "frame:1 Space frame:1 shot:" + dir + "/after_key.pgm", "--shot",
         dir + "/end.json"},
        "meshview", {"sample.asc"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    pctest::Pixels after_key = pctest::read_pgm(dir + "/after_key.pgm");
    ASSERT_EQ(after_key.width, 640);
    for (int x = 270; x <= 370; ++x) ASSERT_EQ(after_key.at(x, 150), 4) << x;
    pctest::Shot end = pctest::read_shot(dir + "/end.json");
    EXPECT_TRUE(end.text);
    EXPECT_EQ(trimmed_row(end, 2), "Faces: 1(ilosc lin)");
}

// Run-time errors end the program over the graphics screen, which is left as it is; the
// report is seen on the host's terminal afterwards.
TEST(MeshviewEndToEnd, RunTimeErrorsAreReportedOverTheGraphicsScreen) {
    std::string far_corner = meshtest::sample_mesh("5");
    far_corner.replace(far_corner.find("B:1"), 3, "B:3e9");
    std::string far_vertex = meshtest::sample_mesh("5");
    far_vertex.replace(far_vertex.find("X: 50.0"), 7, "X: 3e9");
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        int code;
        const char* report;
        const char* explained;  // on standard error after the end
    } cases[] = {
        {"missing file", "", 2, "Runtime error 002 at 1000:0040.",
         "meshview: run-time error 2: file not found: m.asc"},
        {"corner too large to round", far_corner, 207, "Runtime error 207 at 1000:0120.",
         "meshview: run-time error 207: invalid floating-point operation (a number too large to round)"},
        {"vertex too far to project", far_vertex, 207, "Runtime error 207 at 1100:0030.",
         "meshview: run-time error 207: invalid floating-point operation (a number too large to round)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = pctest::make_temp_dir();
        if (!c.file.empty()) pctest::write_file(dir + "/m.asc", c.file);
        pctest::RunResult r = run_pcrun({"--shot", dir + "/end.json"}, "meshview", {"m.asc"}, dir);
        EXPECT_EQ(r.exit_code, c.code) << r.stderr_text;
        EXPECT_NE(r.transcript.find(c.report), std::string::npos) << r.transcript;
        // The report is also printed on the host's terminal when the program has ended.
        EXPECT_EQ(r.stdout_text, std::string(c.report) + "\n");
        EXPECT_EQ(r.stderr_text, std::string(c.explained) + "\n");
        pctest::Shot end = pctest::read_shot(dir + "/end.json");
        EXPECT_FALSE(end.text);
        EXPECT_EQ(end.mode, 18);
    }
}

// What exists but is no regular file ends at once with "access denied" over the graphics
// screen, never waiting for a FIFO's writer or reading a device without end.
TEST(MeshviewEndToEnd, WhatIsNoRegularFileEndsWithRuntimeError5) {
    const std::string dir = pctest::make_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    const std::string report = "Runtime error 005 at 1000:0040.";
    for (const std::string& name : {std::string("/dev/zero"), std::string("fifo"),
                                    std::string("folder")}) {
        SCOPED_TRACE(name);
        pctest::RunResult r =
            run_pcrun({"--timeout", "20", "--shot", dir + "/end.json"}, "meshview", {name}, dir);
        EXPECT_EQ(r.exit_code, 5) << r.stderr_text;
        EXPECT_NE(r.transcript.find(report), std::string::npos) << r.transcript;
        EXPECT_EQ(r.stdout_text, report + "\n");
        EXPECT_FALSE(pctest::read_shot(dir + "/end.json").text);
    }
}

// Files as real exporters wrote them: read and shown to the end, with the header's counts.
TEST(MeshviewEndToEnd, RealExportsRunToTheEndScreen) {
    struct Case {
        const char* file;
        const char* vertices;
        const char* faces;
    } cases[] = {
        {"t3d_cube01_single_object.asc", "Vertices: 8(ilosc punktow)", "Faces: 12(ilosc lin)"},
        {"sr_testi_three_objects.asc", "Vertices: 7(ilosc punktow)", "Faces: 7(ilosc lin)"},
        {"pinball_plunger_uv_dialect.asc", "Vertices: 4(ilosc punktow)", "Faces: 2(ilosc lin)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string dir = pctest::make_temp_dir();
        pctest::RunResult r =
            run_pcrun({"--keys", "frame:5 Space", "--shot", dir + "/end.json"}, "meshview",
                      {pctest::testdata_dir() + "/asc/" + c.file}, dir);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        pctest::Shot end = pctest::read_shot(dir + "/end.json");
        EXPECT_EQ(trimmed_row(end, 1), c.vertices);
        EXPECT_EQ(trimmed_row(end, 2), c.faces);
    }
}

}  // namespace
