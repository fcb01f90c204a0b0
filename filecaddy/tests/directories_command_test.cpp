// directories_command_test.cpp -- L, Z, S, * and . through the real program:
// drives mapped to temporary directories, keys on standard input, the
// screen and the directories on disk checked afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::write_file;

// The "Current Dir:" lines of a session, in order.
std::vector<std::string> current_dirs(const std::string& screen) {
    std::vector<std::string> dirs;
    static const std::regex line("\nCurrent Dir: ([^\n]*)\n");
    for (std::sregex_iterator it(screen.begin(), screen.end(), line), end; it != end; ++it)
        dirs.push_back((*it)[1]);
    return dirs;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class DirectoryCommands : public ::testing::Test {
  protected:
    DirectoryCommands() {
        make_dir(c_, "SUB");
        make_dir(c_, "SUB/INNER");
        make_file(c_, "A.TXT", 10);
        make_file(c_, "SUB/IN.TXT", 20);
        make_dir(b_, "DIR");
        make_dir(b_, "DIR/SUB");
        make_file(b_, "DIR/SUB/DEEP.TXT", 1);
    }
    std::map<std::string, std::string> drives() const {
        return {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path() + ",size=360K"}};
    }
    std::string session(const std::string& keys, const std::string& start = "C:\\") {
        return run_to_exit(keys, drives(), start);
    }

    TempDir c_;
    TempDir b_;
};

TEST_F(DirectoryCommands, LogChangesDriveAndDirectory) {
    struct Case {
        const char* start;
        const char* keys;
        std::vector<std::string> dirs;  // every list header, the start's first
    };
    const Case cases[] = {
        // A bare drive is its root, not its current directory.
        {"B:\\DIR", "LC:\rLB:\r", {"B:\\DIR", "C:\\", "B:\\"}},
        // A drive with a relative path goes below the drive's current directory.
        {"B:\\DIR", "LC:\rLb:sub\r", {"B:\\DIR", "C:\\", "B:\\DIR\\SUB"}},
        {"C:\\", "L\\SUB\\INNER\r", {"C:\\", "C:\\SUB\\INNER"}},
        {"C:\\SUB", "L..\r", {"C:\\SUB", "C:\\"}},
        // An empty answer or ESC does nothing.
        {"C:\\", "L\rLSU\x1b", {"C:\\"}},
    };
    for (const Case& c : cases) {
        const std::string screen = session(c.keys, c.start);
        EXPECT_NE(screen.find("\n\nLog To What DRIVE\\DIR: "), std::string::npos) << c.keys;
        EXPECT_EQ(current_dirs(screen), c.dirs) << c.keys << screen;
        EXPECT_EQ(screen.find("Path Not Found."), std::string::npos) << c.keys;
    }
}

TEST_F(DirectoryCommands, LogToAMissingDirectoryKeepsTheListAndItsMarks) {
    for (const char* answer : {"NOWHERE", "Q:\\", "C:\\A.TXT", "C:\\SUB\\..\\.."}) {
        const std::string screen = session(std::string("+BL") + answer + "\r");
        EXPECT_NE(screen.find(alert("Path Not Found.")), std::string::npos) << answer;
        EXPECT_EQ(current_dirs(screen).size(), 1u) << answer;
        // The tag mark of A.TXT is still there.
        EXPECT_NE(screen.rfind("C:A.TXT        "), std::string::npos);
        EXPECT_NE(screen.substr(screen.rfind("C:A.TXT")).find("S *: "), std::string::npos)
            << answer << screen;
    }
}

TEST_F(DirectoryCommands, LogToThePointerDirectory) {
    // The list of C:\ is A.TXT, SUB; of C:\SUB it is ., .., INNER, IN.TXT.
    struct Case {
        const char* keys;
        std::vector<std::string> dirs;
    };
    const Case cases[] = {
        {"Z", {"C:\\"}},                          // a file: nothing
        {" Z", {"C:\\", "C:\\SUB"}},              // into SUB
        {" Z Z", {"C:\\", "C:\\SUB", "C:\\"}},    // .. goes to the parent
        {" ZZ", {"C:\\", "C:\\SUB", "C:\\SUB"}},  // . reads it again
        {" Z   Z", {"C:\\", "C:\\SUB", "C:\\SUB\\INNER"}},
        {" Z  Z", {"C:\\", "C:\\SUB"}},  // IN.TXT: nothing
    };
    for (const Case& c : cases) {
        const std::string screen = session(c.keys);
        EXPECT_EQ(current_dirs(screen), c.dirs) << c.keys << screen;
        // Each log shows the banner first, with the help key but without the
        // contribution lines.
        EXPECT_EQ(count_of(screen, "FILECADDY 1.8 for The RO&V 6300"), int(c.dirs.size()))
            << c.keys;
        EXPECT_EQ(count_of(screen, "\n\n? -- HELP\n\n"), int(c.dirs.size())) << c.keys;
        EXPECT_EQ(count_of(screen, "Tell us what works"), 1);
    }
    const std::string banner = "\n\nFILECADDY 1.8 for The RO&V 6300\n" + std::string(32, ' ') +
                               "\n" + std::string(43, ' ') + "\n\n? -- HELP\n\n";
    const std::string screen = session(" Z");
    EXPECT_NE(screen.find(" Z\n\n" + banner), std::string::npos) << screen;
}

TEST_F(DirectoryCommands, ZOnADirectoryWhosePathDosCannotHoldReadsTheListAgain) {
    // C:\ and seven levels of eight characters: 63 characters after the
    // drive; the eighth level below would pass 64.
    std::string host = c_.path();
    std::string start = "C:";
    for (int level = 0; level < 7; ++level) {
        host += "/LEVEL00" + std::to_string(level);
        start += "\\LEVEL00" + std::to_string(level);
        mkdir(host.c_str(), 0755);
    }
    mkdir((host + "/TOODEEP").c_str(), 0755);
    // The list of the start is ., .., TOODEEP.
    const std::string screen = session("  Z", start);
    EXPECT_EQ(current_dirs(screen), (std::vector<std::string>{start, start})) << screen;
}

TEST_F(DirectoryCommands, SpaceOnDisk) {
    struct Case {
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        // 360K less the one cluster of DEEP.TXT
        {"b", "\nFree Space For Which DRIVE: B Is 368128\n"},
        {"Q", "\nFree Space For Which DRIVE: Q Is 0\n"},  // not mapped
        {"1", "\nFree Space For Which DRIVE: 1"},         // not a letter
    };
    for (const Case& c : cases) {
        const std::string screen = session(std::string("S") + c.key);
        const size_t at = screen.find(c.shown);
        ASSERT_NE(at, std::string::npos) << c.key << screen;
        // The pointer line follows; the list is not read again.
        EXPECT_EQ(screen.compare(at + std::strlen(c.shown), 6, "\n1    "), 0) << c.key;
        EXPECT_EQ(current_dirs(screen).size(), 1u);
    }
}

TEST_F(DirectoryCommands, TheInvokePathIsTheHostPathOnTheDrivesAndCanBeReplaced) {
    make_dir(c_, "Long Tools");
    std::map<std::string, std::string> environment = drives();
    // Directories on C and B, one elsewhere, a long name, a repeat, an empty
    // and a relative element, a missing directory, a file, B's root.
    environment["PATH"] = (c_ / "SUB") + ":/usr/bin:" + (b_ / "DIR/SUB") +
                          "::" + (c_ / "Long Tools") + ":" + (c_ / "SUB") +
                          ":SUB:" + (c_ / "NONE") + ":" + (c_ / "A.TXT") + ":" + b_.path() + "/";
    const std::string screen = run_to_exit("*\r*c:\\tools;\\\r*\x1b*\r", environment);
    const std::string shown_before =
        "\n\nCURRENT PATH: C:\\SUB;B:\\DIR\\SUB;C:\\LONGTO~1;B:\\\nEnter New PATH: ";
    const std::string shown_after = "\n\nCURRENT PATH: C:\\TOOLS;\\\nEnter New PATH: ";
    // An empty answer keeps it; a new one replaces it; ESC keeps that.
    EXPECT_EQ(count_of(screen, shown_before), 2) << screen;
    EXPECT_EQ(count_of(screen, shown_after), 2) << screen;
    EXPECT_LT(screen.rfind(shown_before), screen.find(shown_after));

    // Only whole directories: twenty of 19 characters, of which twelve fit
    // the 255 characters of the invoke path.
    std::string host_path;
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "SUB/INNER/D0000" + std::string(1, static_cast<char>('A' + i));
        make_dir(c_, name);
        host_path += (i > 0 ? ":" : "") + (c_ / name);
        if (i < 12)
            expected += (i > 0 ? ";" : "") + std::string("C:\\SUB\\INNER\\D0000") +
                        static_cast<char>('A' + i);
    }
    environment["PATH"] = host_path;
    const std::string long_screen = run_to_exit("*\r", environment);
    EXPECT_NE(long_screen.find("\n\nCURRENT PATH: " + expected + "\nEnter New PATH: "),
              std::string::npos)
        << long_screen;
}

TEST_F(DirectoryCommands, MakeADirectory) {
    struct Case {
        const char* start;
        const char* typed;
        std::string shown;  // after the typed name
        const char* made;   // on drive C, or "" when nothing is made
    };
    const Case cases[] = {
        {"C:\\", "NEW", "\nDirectory Created.\n\n", "NEW"},
        {"C:\\SUB", "NEW", "\nDirectory Created.\n\n", "SUB/NEW"},  // below the current one
        {"C:\\", "\\SUB\\INNER\\NEW", "\nDirectory Created.\n\n", "SUB/INNER/NEW"},
        {"C:\\", "SUB", "\n" + alert("Directory Already Exists."), ""},
        {"C:\\", "A.TXT", "\n" + alert("Directory Already Exists."), ""},
        {"C:\\", "NOPE\\NEW", "\n" + alert("Directory PATH Is Invalid. Directory Not Created."),
         ""},
    };
    for (const Case& c : cases) {
        TempDir fresh;
        make_dir(fresh, "SUB");
        make_dir(fresh, "SUB/INNER");
        make_file(fresh, "A.TXT", 1);
        const std::string screen =
            run_to_exit(std::string(".") + c.typed + "\r", {{"DOSDRIVE_C", fresh.path()}}, c.start);
        const std::string shown =
            "\n\nEnter Name Of Directory To Make: " + std::string(c.typed) + c.shown;
        EXPECT_NE(screen.find(shown), std::string::npos) << c.typed << screen;
        if (*c.made != '\0') {
            EXPECT_TRUE(is_directory(fresh / c.made)) << c.typed;
        }
        // The list is not read again: the new directory shows at the next read.
        EXPECT_EQ(current_dirs(screen).size(), 1u) << c.typed;
    }
    // The host name is upper case, and an empty answer makes nothing.
    TempDir fresh;
    const std::string screen = run_to_exit(".\r.abc\r", {{"DOSDRIVE_C", fresh.path()}});
    EXPECT_EQ(count_of(screen, "Directory Created."), 1);
    EXPECT_TRUE(is_directory(fresh / "ABC"));
    EXPECT_FALSE(file_exists(fresh / "abc"));
}

TEST_F(DirectoryCommands, MakeADirectoryOnAWriteProtectedDrive) {
    const std::string screen =
        run_to_exit(".B:\\NEW\r", {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path() + ",ro"}});
    EXPECT_NE(screen.find(alert("Disk Is WRITE Protected -- Remove Protective Tab and Try Again.")),
              std::string::npos)
        << screen;
    EXPECT_FALSE(file_exists(b_ / "NEW"));
}

TEST_F(DirectoryCommands, AfterARemovalACopyWithOverwriteVerificationWorks) {
    // C:\ lists A.TXT and SUB; D on SUB with its contents, then C of A.TXT
    // onto the A.TXT of drive B.
    make_file(b_, "A.TXT", 3);
    const std::string screen = session(" DyyCB:\\\ry");
    EXPECT_NE(screen.find("SUB Has Files In It. Do You Wish For Me To Delete Them (Y/N)? Y"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(file_exists(c_ / "SUB"));
    EXPECT_NE(screen.find("\nB:\\A.TXT Already Exists. Copy OVER It (Y/N)? Y"), std::string::npos)
        << screen;
    EXPECT_EQ(test_support::read_file(b_ / "A.TXT"), std::string(10, 'x'));
}

TEST_F(DirectoryCommands, TheCommandsWithoutAListWorkOnAnEmptyList) {
    // A pattern that matches nothing: L, S, * and . still run.
    const RunResult result = run("LB:\rSB.EMPTY\r*\rX", drives(), {"C:\\", "*.NONE"});
    const std::string screen = screen_of(result);
    EXPECT_EQ(current_dirs(screen), (std::vector<std::string>{"C:\\", "B:\\"})) << screen;
    EXPECT_NE(screen.find(" Is 368128\n"), std::string::npos);
    EXPECT_TRUE(is_directory(b_ / "EMPTY"));
    EXPECT_NE(screen.find("CURRENT PATH: "), std::string::npos);
}

}  // namespace
}  // namespace filecaddy_test
