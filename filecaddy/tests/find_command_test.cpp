// find_command_test.cpp -- F, G and H through the real program: the pointer
// after each find, and the hunt's dialogue over trees on temporary drives,
// links, paths too long for DOS and the host's own file systems among them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::write_file;

// The names of the pointer lines of a session, in order.
std::vector<std::string> pointer_names(const std::string& screen) {
    std::vector<std::string> names;
    static const std::regex line("\n[0-9]+ +[A-Z]:([^ ]+) ");
    for (std::sregex_iterator it(screen.begin(), screen.end(), line), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

using Names = std::vector<std::string>;

TEST(FindCommand, MovesThePointerToTheNextMatchWrappingRound) {
    TempDir c;
    for (const char* name : {"A.DOC", "B.TXT", "C.TXT", "D.DOC", "REP", "REPORT.DOC"})
        make_file(c, name, 1);
    struct Case {
        const char* keys;
        Names pointers;  // the pointer line after each command, the first included
    };
    const Case cases[] = {
        {"F*.TXT\rGG", {"A.DOC", "B.TXT", "C.TXT", "B.TXT"}},
        // A pattern without wildcards matches as a name and as a beginning.
        {"Frep\rG", {"A.DOC", "REP", "REPORT.DOC"}},
        {"FREPORT\rG", {"A.DOC", "REPORT.DOC", "REPORT.DOC"}},
        // The entry at the pointer is not looked at: its only match stays.
        {"FA.DOC\r", {"A.DOC", "A.DOC"}},
        {"  F*.doc\rG", {"A.DOC", "B.TXT", "C.TXT", "D.DOC", "REPORT.DOC"}},
        // G before any F matches every name: the next entry.
        {"GG", {"A.DOC", "B.TXT", "C.TXT"}},
        {"FNONE\r", {"A.DOC", "A.DOC"}},
        // An empty pattern moves nothing, and G then matches every name.
        {"F\rG", {"A.DOC", "A.DOC", "B.TXT"}},
        {"F\x1bG", {"A.DOC", "A.DOC", "B.TXT"}},
    };
    for (const Case& c_case : cases) {
        const std::string screen = run_to_exit(c_case.keys, {{"DOSDRIVE_C", c.path()}});
        EXPECT_EQ(pointer_names(screen), c_case.pointers) << c_case.keys << screen;
    }
    const std::string screen = run_to_exit("Fb*.*\r", {{"DOSDRIVE_C", c.path()}});
    EXPECT_NE(screen.find("F\n\nFile To Find Or Wildcard:  B*.*\n\n\n2    C:B.TXT"),
              std::string::npos)
        << screen;
}

TEST(FindCommand, AOneEntryListNeverMoves) {
    TempDir c;
    make_file(c, "ONLY.TXT", 1);
    const std::string screen = run_to_exit("F*.*\rFO\rG", {{"DOSDRIVE_C", c.path()}});
    EXPECT_EQ(pointer_names(screen), Names(4, "ONLY.TXT"));
}

// C:\ holds A.TXT, the directories SUB (with LETTER.TXT and DEEP\LETTER.TXT)
// and OTHER (with a hidden LETTER.TXT and a system LETTER.SYS), a directory
// named LETTER.TXT holding NOTE.TXT, and a link to a directory outside that
// holds a LETTER.TXT of its own.
class HuntCommand : public ::testing::Test {
  protected:
    HuntCommand() {
        make_file(c_, "A.TXT", 1);
        make_dir(c_, "SUB");
        make_dir(c_, "SUB/DEEP");
        make_file(c_, "SUB/LETTER.TXT", 1);
        make_file(c_, "SUB/DEEP/LETTER.TXT", 1);
        make_dir(c_, "OTHER");
        make_file(c_, "OTHER/LETTER.TXT", 1);
        make_file(c_, "OTHER/LETTER.SYS", 1);
        setxattr((c_ / "OTHER/LETTER.TXT").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
        setxattr((c_ / "OTHER/LETTER.SYS").c_str(), "user.DOSATTRIB", "0x24", 4, 0);
        make_dir(c_, "LETTER.TXT");
        make_file(c_, "LETTER.TXT/NOTE.TXT", 1);
        make_file(outside_, "LETTER.TXT", 1);
        symlink(outside_.path().c_str(), (c_ / "LINKED").c_str());
    }
    std::string session(const std::string& keys) {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
    }
    static std::string found(const std::string& path, char answer) {
        return "\n\nFound " + path + " . Continue Search (Y/N)?\a " + answer;
    }

    TempDir c_;
    TempDir b_;
    TempDir outside_;
};

TEST_F(HuntCommand, ReportsEveryMatchingFileDirectoryByDirectory) {
    const std::string screen = session("Hletter.*\rcyyyy");
    const std::string expected =
        "H\n\nEnter Name Of File Or Wildcard To Hunt: LETTER.*\nHunt For File(s) On Which "
        "DRIVE:\n\n\nSearching --> C:\nSearching --> C:\\LETTER.TXT\nSearching --> C:\\OTHER" +
        found("C:\\OTHER\\LETTER.SYS", 'Y') + found("C:\\OTHER\\LETTER.TXT", 'Y') +
        "\nSearching --> C:\\SUB\nSearching --> C:\\SUB\\DEEP" +
        found("C:\\SUB\\DEEP\\LETTER.TXT", 'Y') + found("C:\\SUB\\LETTER.TXT", 'Y') +
        "\n1    C:A.TXT ";
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
    EXPECT_EQ(screen.find("File Not Found."), std::string::npos);
    EXPECT_EQ(screen.find("LINKED"), std::string::npos);
}

TEST_F(HuntCommand, NoMatchSearchesEveryDirectoryAndSaysSo) {
    const std::string screen = session("HNOSUCH.*\rC");
    const std::string expected =
        "\n\n\nSearching --> C:\nSearching --> C:\\LETTER.TXT\nSearching --> C:\\OTHER\nSearching "
        "--> C:\\SUB\nSearching --> C:\\SUB\\DEEP" +
        alert("File Not Found.") + "\n1    C:A.TXT ";
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
}

TEST_F(HuntCommand, AnyAnswerButYesStopsAtOnce) {
    struct Case {
        const char* key;
        const char* echo;  // Enter's echo is a carriage return, not on the screen
    };
    for (const Case& c : {Case{"n", "N"}, Case{"q", "Q"}, Case{"\r", ""}}) {
        const std::string screen = session(std::string("HLETTER.TXT\rC") + c.key);
        const std::string stop = "\n\nFound C:\\OTHER\\LETTER.TXT . Continue Search (Y/N)?\a " +
                                 std::string(c.echo) + "\n1    ";
        EXPECT_NE(screen.find(stop), std::string::npos) << c.echo << screen;
        EXPECT_EQ(count_of(screen, "Searching"), 3) << c.echo;
    }
}

TEST_F(HuntCommand, EndsOnAnEmptyPatternOrAKeyThatIsNoDrive) {
    for (const char* keys : {"H\r", "H\x1b", "HLETTER.TXT\r1", "HLETTER.TXT\r\r"}) {
        const std::string screen = session(keys);
        EXPECT_EQ(screen.find("Searching"), std::string::npos) << keys;
        EXPECT_EQ(screen.find("File Not Found."), std::string::npos) << keys;
    }
}

TEST_F(HuntCommand, TheListAndTheLoggedDirectoryStayAsTheyWere) {
    // Start in SUB (., .., DEEP, LETTER.TXT) with LETTER.TXT tagged and at
    // the pointer: the pointer and the mark stay, the list is not read.
    const RunResult result =
        run("   +BHLETTER.TXT\rCyyyX", {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}},
            {"C:\\SUB", "*.*"});
    const std::string screen = screen_of(result);
    EXPECT_EQ(count_of(screen, "Current Dir:"), 1);
    const std::string after_hunt = screen.substr(screen.rfind("Found"));
    EXPECT_NE(after_hunt.find("\n4    C:LETTER.TXT "), std::string::npos) << after_hunt;
    EXPECT_NE(after_hunt.find(" S *: "), std::string::npos) << after_hunt;
}

TEST_F(HuntCommand, ACopyWithOverwriteVerificationWorksAfterAHunt) {
    make_file(b_, "A.TXT", 5);
    const std::string screen = session("HLETTER.TXT\rCyyyCB:\\\ry");
    EXPECT_NE(screen.find("\nB:\\A.TXT Already Exists. Copy OVER It (Y/N)? Y"), std::string::npos)
        << screen;
    EXPECT_EQ(test_support::read_file(b_ / "A.TXT"), "x");
}

TEST_F(HuntCommand, PathsTooLongForDosArePassedOverAndSaidSo) {
    // C:\SUB and seven levels of seven characters below it: 60 characters
    // after the drive, whose search pattern still fits; the eighth passes.
    std::string host = c_ / "SUB";
    std::string dos = "C:\\SUB";
    for (int level = 0; level < 8; ++level) {
        host += "/LEVEL0" + std::to_string(level);
        dos += "\\LEVEL0" + std::to_string(level);
        mkdir(host.c_str(), 0755);
    }
    make_file(c_, host.substr(c_.path().size() + 1) + "/LETTER.TXT", 1);
    const std::string screen = session("HLETTER.TXT\rCyyy");
    EXPECT_NE(screen.find("\nPath Too Long For DOS, Passed Over --> " + dos), std::string::npos)
        << screen;
    // The directory above it is searched; nothing is reported under a cut name.
    EXPECT_NE(screen.find("\nSearching --> " + dos.substr(0, dos.rfind('\\'))), std::string::npos);
    EXPECT_EQ(count_of(screen, "Found "), 3) << screen;
}

TEST(HuntDepth, EveryLevelThatDosCanNameKeepsItsOwnSearch) {
    // C:\A\A\... thirty levels deep (62 characters with the drive, the
    // deepest a search pattern fits), a thirty-first below, and Z.TXT at
    // every level, after A: each level must go on with its own search after
    // the levels below it are done.
    TempDir c;
    std::string host = c.path();
    std::string dos = "C:";
    make_file(c, "Z.TXT", 1);
    for (int level = 1; level <= 31; ++level) {
        host += "/A";
        dos += "\\A";
        mkdir(host.c_str(), 0755);
        write_file(host + "/Z.TXT", "z");
    }
    const std::string screen =
        run_to_exit("HZ.TXT\rC" + std::string(31, 'y'), {{"DOSDRIVE_C", c.path()}});
    EXPECT_EQ(count_of(screen, "\nSearching --> "), 31) << screen;
    EXPECT_EQ(count_of(screen, "Found "), 31) << screen;
    EXPECT_NE(screen.find("Found C:\\Z.TXT . "), std::string::npos);
    EXPECT_NE(screen.find("\nPath Too Long For DOS, Passed Over --> " + dos), std::string::npos);
    // The last question is the root's file, after all levels below.
    EXPECT_GT(screen.find("Found C:\\Z.TXT . "), screen.rfind("Found C:\\A"));
}

TEST(HuntDrive, ADriveThatIsNotReadyAbandonsTheHuntAndCopiesWorkAfterwards) {
    TempDir c;
    TempDir b;
    make_file(c, "A.TXT", 1);
    make_dir(c, "SUB");
    make_file(c, "SUB/A.TXT", 2);
    const std::string missing = b / "gone";
    const std::string screen =
        run_to_exit("HA.TXT\rBCC:\\SUB\\\ry", {{"DOSDRIVE_C", c.path()}, {"DOSDRIVE_B", missing}});
    EXPECT_NE(screen.find("\nSearching --> B:" +
                          alert("Drive Has No DISKETTE or Drive Close Is Not Closed.")),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\nC:\\SUB\\A.TXT Already Exists. Copy OVER It (Y/N)? Y"),
              std::string::npos)
        << screen;
    EXPECT_EQ(test_support::read_file(c / "SUB/A.TXT"), "x");
}

// Runs FILECADDY in a mount namespace of its own in which `mounts` (shell
// commands) have been made; empty when mounts cannot be made here.
RunResult run_with_mounts(const std::string& keys, const std::string& c_drive,
                          const std::string& mounts) {
    RunOptions options;
    options.environment = {{"DOSDRIVE_C", c_drive}, {"TZ", "UTC"}};
    options.arguments = {"-m", "sh", "-c",
                         "mount --make-rprivate / && " + mounts + " || exit 99; exec " +
                             test_support::program_path("filecaddy") + " 'C:\\'"};
    RunResult result = test_support::run_piped("/usr/bin/unshare", keys, options);
    if (result.exit_code == 99 || access("/usr/bin/unshare", X_OK) != 0) return {};
    return result;
}

TEST(HuntMounts, TheHostsPseudoFileSystemsAndBindLoopsAreNotEntered) {
    TempDir c;
    for (const char* dir : {"PROC", "SYS", "DEV", "A", "A/LOOP"})
        make_dir(c, dir);
    // /proc and /sys hold files named STAT; so does A.
    make_file(c, "A/STAT", 1);
    const RunResult result =
        run_with_mounts("HSTAT\rCyX", c.path(),
                        "mount -t proc proc " + c / "PROC" + " && mount -t sysfs sys " + c / "SYS" +
                            " && mount -t devtmpfs dev " + c / "DEV" + " && mount --bind " +
                            c.path() + " " + c / "A/LOOP");
    if (result.output.empty()) GTEST_SKIP() << "no mounts here";
    const std::string screen = screen_of(result);
    EXPECT_EQ(result.exit_code, 1) << screen;
    EXPECT_NE(screen.find("\n\n\nSearching --> C:\nSearching --> C:\\A\n\nFound C:\\A\\STAT . "
                          "Continue Search (Y/N)?\a Y\n1    "),
              std::string::npos)
        << screen;
    EXPECT_EQ(count_of(screen, "Found"), 1);
}

}  // namespace
}  // namespace filecaddy_test
