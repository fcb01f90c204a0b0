// Start-up as a user meets it: the screen from the banner to the first
// pointer line, the command-line arguments, the 512-entry table, and the
// end with X.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::read_file;

// A 360K diskette with a volume label, a read-only letter, a document and a
// subdirectory.
struct SmallDisk {
    TempDir dir;
    SmallDisk() {
        make_file(dir, "README.DOC", 987, {1985, 1, 5, 14, 7, 30});
        std::string letter = make_file(dir, "LETTER.TXT", 512, {1984, 12, 31, 12, 59});
        chmod(letter.c_str(), 0444);
        make_dir(dir, "SUB", {1986, 3, 4, 9, 0});
    }
    std::map<std::string, std::string> drives() const {
        return {{"DOSDRIVE_C", dir.path() + ",size=360K,label=WORKDISK"}};
    }
};

// testdata/core_startup.txt is the whole screen of `filecaddy` started on
// SmallDisk and left at once with X, in pipe mode (every line feed followed
// by a carriage return).  It was made by running this test's command and
// saving standard output, then checked line by line against the texts the
// program must show: banner, help hint, reading and sorting progress, the
// list header and the pointer line of LETTER.TXT (the read-only file shows
// R.., 12:59 shows 12:59a); the volume label is not listed.
TEST(Startup, ShowsBannerHeaderAndFirstPointerLine) {
    SmallDisk disk;
    RunResult result = run("X", disk.drives());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, read_file(SOURCE_DIR "/filecaddy/tests/testdata/core_startup.txt"));
}

TEST(Startup, XAsTheFirstKeyEndsAtOnceWithoutEcho) {
    SmallDisk disk;
    RunResult result = run("xT", disk.drives());
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(output.substr(output.size() - 2), ": ");
    EXPECT_EQ(output.find("Tag What"), std::string::npos);
}

// A drive setting that cannot be read ends the program before it shows
// anything, naming the setting; the drive is never used.
TEST(Startup, ABadDriveSettingIsRefused) {
    SmallDisk disk;
    const std::string not_a_size = " is not a size (size=N, NK or NM bytes)\n";
    const std::string not_an_option = " is not a drive option (ro, size=N|NK|NM, label=NAME)\n";
    struct Case {
        std::string option;
        std::string fault;
    };
    const Case cases[] = {
        {"size=abc", not_a_size}, {"sise=20K", not_an_option}, {"bogus", not_an_option}};
    for (const Case& c : cases) {
        const std::string setting = disk.dir.path() + "," + c.option;
        // Only X: were the setting passed over, C: would be the host's root.
        const RunResult result = run("X", {{"DOSDRIVE_C", setting}});
        EXPECT_EQ(result.exit_code, 5) << setting;
        EXPECT_EQ(result.output, "") << setting;
        EXPECT_EQ(result.errors, "filecaddy: DOSDRIVE_C=" + setting + ": " + c.option + c.fault);
    }
    EXPECT_TRUE(test_support::file_exists(disk.dir / "README.DOC"));
}

TEST(Startup, EndOfTheKeysEndsTheProgram) {
    SmallDisk disk;
    RunResult result = run("", disk.drives());
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 3);
}

struct ArgumentCase {
    std::vector<std::string> arguments;
    const char* current_dir;
    int files;
};

// Drive A holds C sources, drive B a WORK directory of texts.
TEST(Startup, ArgumentsChooseDriveDirectoryAndPattern) {
    TempDir a;
    TempDir b;
    make_file(a, "ONE.C", 1);
    make_file(a, "TWO.C", 2);
    make_file(a, "NOTES.TXT", 3);
    make_file(a, "CC", 3);
    make_dir(b, "WORK");
    make_file(b, "WORK/A.TXT", 1);
    make_file(b, "WORK/B.TXT", 1);
    make_file(b, "WORK/C.DOC", 1);
    make_file(b, "TOP.TXT", 1);
    std::map<std::string, std::string> drives = {{"DOSDRIVE_A", a.path()},
                                                 {"DOSDRIVE_B", b.path()}};
    const ArgumentCase cases[] = {
        {{}, "A:\\", 4},
        {{"a:", "*.c"}, "A:\\", 2},
        {{"b:\\work"}, "B:\\WORK", 5},  // ".", ".." and three files
        {{"B:\\WORK", "*.TXT"}, "B:\\WORK", 2},
        {{"b:\\work", "c:\\any\\where\\*.doc"}, "B:\\WORK", 1},
        {{"b:"}, "B:\\", 2},
        {{"\\nothere"}, "A:\\", 4},           // a missing directory is ignored
        {{"b:\\nothere"}, "B:\\", 2},         // ... on the drive it names
        {{"b:\\work *.doc"}, "B:\\WORK", 1},  // the command line splits at blanks
        {{"a:", "*.xyz"}, "A:\\", 0},
        {{"a:", "ONE.C", "ignored"}, "A:\\", 1},
    };
    for (const ArgumentCase& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments)
            label += argument + " ";
        RunResult result = run("X", drives, c.arguments);
        std::string output = lines(result.output);
        EXPECT_EQ(result.exit_code, 1) << label;
        EXPECT_NE(output.find(std::string("\nCurrent Dir: ") + c.current_dir + "\n"),
                  std::string::npos)
            << label << output;
        EXPECT_NE(output.find("Number Of Files: " + std::to_string(c.files) + "\n"),
                  std::string::npos)
            << label << output;
    }
}

TEST(Startup, PatternStaysForTheListAndOnlyMatchingFilesShow) {
    TempDir a;
    make_file(a, "ONE.C", 1);
    make_file(a, "TWO.C", 2);
    make_file(a, "THREE.H", 3);
    RunResult result = run("  X", {{"DOSDRIVE_A", a.path()}}, {"a:", "*.c"});
    std::string output = lines(result.output);
    EXPECT_NE(output.find("1    A:ONE.C "), std::string::npos);
    EXPECT_NE(output.find("2    A:TWO.C "), std::string::npos);
    EXPECT_EQ(output.find("THREE.H"), std::string::npos);
    EXPECT_EQ(count_of(output, "1    A:ONE.C "), 2);  // blank wrapped back to it
}

TEST(Startup, TableHoldsAtMost512Entries) {
    for (int files : {512, 513}) {
        TempDir a;
        make_numbered_files(a, "F%04d.DAT", files, 0);
        // B from the first entry goes to the last one kept.
        RunResult result = run("BX", {{"DOSDRIVE_A", a.path()}});
        std::string output = lines(result.output);
        EXPECT_NE(output.find("Number Of Files: 512\n"), std::string::npos) << files;
        EXPECT_NE(output.find("\n512  A:F0511.DAT "), std::string::npos) << files;
    }
}

TEST(Startup, NotEnoughMemoryWhenTheWorkAreaCannotBeHad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under the address sanitizer";
#else
    if (access("/usr/bin/prlimit", X_OK) != 0 || access("/usr/bin/setarch", X_OK) != 0) {
        GTEST_SKIP() << "needs prlimit and setarch";
    }
    TempDir a;
    make_file(a, "A.TXT", 1);
    // Without address randomisation and without malloc's top padding, each
    // address-space limit just above what the loader needs leaves the
    // program a little less memory than the next one.
    auto run_limited = [&](long kib) {
        RunOptions options;
        options.arguments = {"-R", "/usr/bin/prlimit", "--as=" + std::to_string(kib * 1024),
                             test_support::program_path("filecaddy")};
        options.environment = {{"DOSDRIVE_A", a.path()},
                               {"GLIBC_TUNABLES", "glibc.malloc.top_pad=0"}};
        return test_support::run_piped("/usr/bin/setarch", "X", options);
    };
    // Below the smallest limit at which the program itself runs the loader
    // fails, with 127, or just under it by a crash of its own when a mapping
    // of a shared library is refused, before the program has shown a thing.
    auto loader_failed = [](const RunResult& result) {
        return result.exit_code == 127 || (result.exit_code > 128 && result.output.empty());
    };
    long low = 1024;
    long high = 256 * 1024;
    RunResult unlimited = run_limited(high);
    if (unlimited.exit_code != 1 || unlimited.output.find("FILECADDY") == std::string::npos) {
        GTEST_SKIP() << "cannot run under a limit here: " << unlimited.errors;
    }
    while (high - low > 4) {
        long middle = (low + high) / 2;
        (loader_failed(run_limited(middle)) ? low : high) = middle;
    }
    bool refused_at_start = false;
    for (long kib = high; kib < high + 512; kib += 4) {
        RunResult result = run_limited(kib);
        if (loader_failed(result)) continue;
        // Every run either works or ends in order; none aborts.
        if (result.exit_code == 2) {
            std::string end = "Not Enough Memory\n\r";
            ASSERT_GE(result.output.size(), end.size()) << kib;
            EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end) << kib;
            if (result.output == end) refused_at_start = true;
        } else {
            EXPECT_EQ(result.exit_code, 1) << kib << " KiB: " << result.errors;
            EXPECT_NE(result.output.find("FILECADDY 1.8"), std::string::npos) << kib;
        }
    }
    EXPECT_TRUE(refused_at_start);
#endif
}

}  // namespace
}  // namespace filecaddy_test
