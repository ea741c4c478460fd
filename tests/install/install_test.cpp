// The programs as users get them: installed with `cmake --install` into a prefix, and from
// the Debian package unpacked into a fresh root. Each runs from another folder through the
// pcrun installed beside it; the man pages and desktop entries pass their validators.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pcrun_test.h"

namespace {

namespace fs = std::filesystem;

using Outcome = pctest::ChildOutcome;

// Runs `argv` in `workdir` to its end, with its output.
Outcome run(const std::vector<std::string>& argv, const std::string& workdir,
            const std::vector<std::string>& env = {}) {
    return pctest::run_child({.argv = argv, .workdir = workdir, .env = env});
}

std::string row_one(const std::string& shot) { return pctest::read_shot(shot).row_utf8(1); }

// Every program through the pcrun of the tree `root/bin`, from `elsewhere`, a folder that
// holds a planted "lektor" which must never run.
void expect_programs_run(const std::string& root, const std::string& elsewhere) {
    const std::string planted = elsewhere + "/lektor";
    pctest::write_file(planted, "#!/bin/sh\ntouch " + elsewhere + "/planted-ran\n");
    fs::permissions(planted, fs::perms::owner_all);
    const std::string share = root + "/share/pcrevival";
    const std::string shot = elsewhere + "/shot.json";
    struct Case {
        std::vector<std::string> command;
        std::string keys;
        std::string first_row;  // the start of row 1 in the shot
    } const cases[] = {
        {{"kalderon"}, "shot:" + shot + " Esc", ""},
        {{"meshview", share + "/torus.asc"}, "frame:20 shot:" + shot + " poll:1 Space", ""},
        {{"lektor", share + "/text01.tp"}, "shot:" + shot + " Esc", " Plik:/"},
        {{"tutormenu"}, "Down Down Enter shot:" + shot + " Esc Esc", " Plik:text03.tp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0]);
        fs::remove(shot);
        std::vector<std::string> argv = {root + "/bin/pcrun", "--display", "none", "--keys",
                                         c.keys, "--shot", elsewhere + "/end.json", "--"};
        argv.insert(argv.end(), c.command.begin(), c.command.end());
        const Outcome o = run(argv, elsewhere);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        EXPECT_EQ(o.err, "");
        ASSERT_TRUE(fs::exists(shot));
        if (!c.first_row.empty()) {
            EXPECT_EQ(row_one(shot).substr(0, c.first_row.size()), c.first_row);
        }
    }
    EXPECT_FALSE(fs::exists(elsewhere + "/planted-ran"));
}

const char* const kInstalledFiles[] = {
    "bin/kalderon", "bin/meshview", "bin/lektor", "bin/tutormenu", "bin/pcrun",
    "share/pcrevival/text01.tp", "share/pcrevival/text05.tp", "share/pcrevival/torus.asc",
    "share/pcrevival/pyramid.asc",
    "share/man/man1/kalderon.1.gz", "share/man/man1/meshview.1.gz", "share/man/man1/lektor.1.gz",
    "share/man/man1/tutormenu.1.gz", "share/man/man1/pcrun.1.gz",
    "share/doc/pcrevival/copyright", "share/doc/pcrevival/changelog.gz",
    "share/applications/pcrevival-kalderon.desktop",
    "share/applications/pcrevival-meshview.desktop",
    "share/applications/pcrevival-lektor.desktop",
    "share/applications/pcrevival-tutormenu.desktop",
    "share/icons/hicolor/scalable/apps/pcrevival-kalderon.svg",
    "share/icons/hicolor/scalable/apps/pcrevival-meshview.svg",
    "share/icons/hicolor/scalable/apps/pcrevival-lektor.svg",
    "share/icons/hicolor/scalable/apps/pcrevival-tutormenu.svg",
    "share/icons/hicolor/64x64/apps/pcrevival-kalderon.png",
    "share/icons/hicolor/64x64/apps/pcrevival-tutormenu.png",
    "share/mime/packages/pcrevival.xml",
};

class Installed : public ::testing::Test {
protected:
    // One installation for the suite.
    static void SetUpTestSuite() {
        prefix_ = new std::string(pctest::make_temp_dir() + "/prefix");
        install_ = new Outcome(run({PC_CMAKE, "--install", PC_BUILD_DIR, "--prefix", *prefix_},
                                   PC_BUILD_DIR));
    }
    void SetUp() override { ASSERT_EQ(install_->exit_code, 0) << install_->err; }

    static std::string* prefix_;
    static Outcome* install_;
};
std::string* Installed::prefix_ = nullptr;
Outcome* Installed::install_ = nullptr;

TEST_F(Installed, ProgramsAndTheirFilesRunFromAnotherFolder) {
    for (const char* file : kInstalledFiles) EXPECT_TRUE(fs::exists(*prefix_ + "/" + file)) << file;
    // Nothing of the build or the tests goes along.
    EXPECT_FALSE(fs::exists(*prefix_ + "/bin/pctestprog"));
    expect_programs_run(*prefix_, pctest::make_temp_dir());
}

TEST_F(Installed, ManPagesAndDesktopEntriesPassTheirValidators) {
    for (const fs::directory_entry& page : fs::directory_iterator(*prefix_ + "/share/man/man1")) {
        SCOPED_TRACE(page.path().string());
        const Outcome o = run({PC_MAN, "--warnings", "-l", page.path().string()}, *prefix_,
                              {"MANWIDTH=80", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"});
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_NE(o.out.find("SYNOPSIS"), std::string::npos);
        // The share folder is the one installed, and nothing was left unfilled.
        const Outcome text = run({"/bin/gzip", "-dc", page.path().string()}, *prefix_);
        EXPECT_EQ(text.exit_code, 0);
        EXPECT_NE(text.out.find(".TH"), std::string::npos);
        EXPECT_EQ(text.out.find('@'), std::string::npos);
        // SEE ALSO names the other pages, not this one.
        const std::string name = page.path().stem().stem().string();
        const size_t see_also = text.out.find(".SH SEE ALSO");
        ASSERT_NE(see_also, std::string::npos);
        EXPECT_EQ(text.out.find(".BR " + name + " (1)", see_also), std::string::npos);
        EXPECT_NE(text.out.find(".BR ", see_also), std::string::npos);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(*prefix_ + "/share/applications")) {
        SCOPED_TRACE(entry.path().string());
        const Outcome o = run({PC_DESKTOP_FILE_VALIDATE, entry.path().string()}, *prefix_);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_EQ(o.out + o.err, "");
    }
}

using pctest::desktop_entry_value;

// Each entry names the window's class (checked against the window itself in
// window_identity_test), takes files of a type where its command takes a file, and meshview's
// starts in the folder of the samples, whose names fit its prompt.
TEST_F(Installed, DesktopEntriesNameTheirWindowAndTheTypesTheyOpen) {
    for (const std::string& program : pctest::programs()) {
        SCOPED_TRACE(program);
        const std::string entry = pctest::read_file(*prefix_ + "/share/applications/pcrevival-" + program + ".desktop");
        EXPECT_EQ(desktop_entry_value(entry, "StartupWMClass"), std::string("pcrevival-") + program);
        const std::string exec = desktop_entry_value(entry, "Exec");
        for (const char* code : {"%f", "%F", "%u", "%U"}) {
            if (exec.find(code) != std::string::npos) {
                EXPECT_NE(desktop_entry_value(entry, "MimeType"), "") << exec;
            }
        }
        EXPECT_NE(desktop_entry_value(entry, "Name").find(program), std::string::npos);
        EXPECT_NE(desktop_entry_value(entry, "GenericName"), "");
        EXPECT_NE(desktop_entry_value(entry, "Comment"), "");
    }
    const std::string meshview = pctest::read_file(*prefix_ + "/share/applications/pcrevival-meshview.desktop");
    EXPECT_EQ(desktop_entry_value(meshview, "MimeType"), "model/x-3ds-ascii;");
    EXPECT_EQ(desktop_entry_value(meshview, "Path"), *prefix_ + "/share/pcrevival");
    EXPECT_EQ(desktop_entry_value(pctest::read_file(*prefix_ + "/share/applications/pcrevival-lektor.desktop"), "MimeType"),
              "text/plain;");
}

// The installed type tells meshes from the other files that end in .asc (PGP signatures, text),
// as the desktop's MIME database sees them.
TEST_F(Installed, MeshTypeIsToldFromOtherAscFiles) {
    const std::string update = PC_UPDATE_MIME_DATABASE;
    const std::string gio = PC_GIO;
    if (update.empty() || gio.empty()) GTEST_SKIP() << "needs update-mime-database and gio (shared-mime-info, libglib2.0-bin)";
    const std::string data = pctest::make_temp_dir();
    fs::create_directories(data + "/mime/packages");
    fs::copy_file(*prefix_ + "/share/mime/packages/pcrevival.xml", data + "/mime/packages/pcrevival.xml");
    if (fs::exists("/usr/share/mime/packages/freedesktop.org.xml")) {
        fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml", data + "/mime/packages/freedesktop.org.xml");
    }
    const std::vector<std::string> env = {"XDG_DATA_DIRS=" + data, "XDG_DATA_HOME=" + data};
    const Outcome made = run({update, data + "/mime"}, data, env);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    pctest::write_file(data + "/signature.asc", "-----BEGIN PGP SIGNATURE-----\n\nabc\n-----END PGP SIGNATURE-----\n");
    struct Case {
        std::string file, type;
    } const cases[] = {
        {*prefix_ + "/share/pcrevival/torus.asc", "model/x-3ds-ascii"},
        {*prefix_ + "/share/pcrevival/pyramid.asc", "model/x-3ds-ascii"},
        {data + "/signature.asc", "application/pgp-signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = run({gio, "info", "-a", "standard::content-type", c.file}, data, env);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        if (c.type != "model/x-3ds-ascii" && !fs::exists(data + "/mime/packages/freedesktop.org.xml")) continue;
        EXPECT_NE(o.out.find("standard::content-type: " + c.type + "\n"), std::string::npos) << o.out;
    }
}

// The Debian package made into `dir`/package: its path, or "" (with the failure reported).
std::string make_package(const std::string& dir) {
    const Outcome made = run({PC_CPACK, "-G", "DEB", "-B", dir + "/package"}, PC_BUILD_DIR);
    EXPECT_EQ(made.exit_code, 0) << made.out << made.err;
    for (const fs::directory_entry& e : fs::directory_iterator(dir + "/package")) {
        if (e.path().extension() == ".deb") return e.path().string();
    }
    ADD_FAILURE() << "no .deb: " << made.out;
    return "";
}

TEST(DebianPackage, InstallsIntoAFreshRootWhereItsProgramsRun) {
    const std::string dir = pctest::make_temp_dir();
    const std::string deb = make_package(dir);
    ASSERT_FALSE(deb.empty());

    // The shared libraries the programs link, as dpkg-shlibdeps found them.
    const Outcome depends = run({PC_DPKG_DEB, "--field", deb, "Depends"}, dir);
    ASSERT_EQ(depends.exit_code, 0) << depends.err;
    for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16", "libgif7",
                                "libncursesw6", "zlib1g"}) {
        EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
    }
    // The terminal draws its symbol pictures itself: libchafa (and glib with it) is the
    // benchmark's, for comparison, never the programs'.
    for (const char* library : {"libchafa", "libglib"}) {
        EXPECT_EQ(depends.out.find(library), std::string::npos) << depends.out;
    }

    const Outcome unpacked = run({PC_DPKG_DEB, "-x", deb, dir + "/root"}, dir);
    ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
    fs::create_directory(dir + "/home");
    expect_programs_run(dir + "/root/usr", dir + "/home");
}

TEST(DebianPackage, LintianFindsNoError) {
    if (std::string(PC_LINTIAN).empty()) GTEST_SKIP() << "needs lintian (package lintian)";
    const std::string dir = pctest::make_temp_dir();
    const std::string deb = make_package(dir);
    ASSERT_FALSE(deb.empty());
    // Its temporary files go into the test's folder (lintian leaves some behind in TMPDIR).
    const Outcome o = run({PC_LINTIAN, "--fail-on", "error", deb}, dir, {"TMPDIR=" + dir});
    EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
    EXPECT_EQ(o.out.find("E: "), std::string::npos) << o.out;
}

#if PC_RUN_SCRIPT_BUILD
// ./run, as a user starts it from a folder of their own: files are named from there and a
// screenshot lands there; with everything built it prints no build lines. It builds the
// checkout's build/ folder, so only that build has this test.
TEST(RunScript, StartsTheProgramInTheUsersFolderAndSaysNothingWhenNothingChanged) {
    const std::string dir = pctest::make_temp_dir();
    pctest::write_file(dir + "/notes.txt", "first line\r\nsecond line\r\n");
    const Outcome o = run({std::string(PC_SOURCE_DIR) + "/run", "pcrun", "--display", "none",
                           "--keys", "shot:page.json Esc", "--", "lektor", "notes.txt"},
                          dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(row_one(dir + "/page.json").substr(0, 15), " Plik:notes.txt");
}

// A newcomer's first try: --help (or -h) says how ./run is used and which programs it starts,
// where it took the option for a program's name.
TEST(RunScript, HelpSaysHowItIsUsed) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome o = run({std::string(PC_SOURCE_DIR) + "/run", option}, pctest::make_temp_dir());
        EXPECT_EQ(o.exit_code, 0) << o.err;
        EXPECT_EQ(o.out.rfind("usage: ./run [PROGRAM [ARGS...]]", 0), 0u) << o.out;
        for (const std::string& program : pctest::programs()) EXPECT_NE(o.out.find(program), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
}
#endif

}  // namespace
