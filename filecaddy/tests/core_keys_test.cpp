// The command loop's keys as a user presses them: moving the pointer, keys
// that name no command, function keys, the empty list and the help screen.
#include <gtest/gtest.h>

#include <regex>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using namespace std::string_literals;

struct ThreeFiles {
    TempDir dir;
    ThreeFiles() {
        make_file(dir, "A.TXT", 100, {1990, 5, 1, 10, 30});
        make_file(dir, "B.TXT", 200, {1990, 5, 1, 10, 30});
        make_file(dir, "C.DOC", 300, {1990, 5, 1, 10, 30});
    }
    std::map<std::string, std::string> drives() const {
        return {{"DOSDRIVE_A", dir.path() + ",size=1M"}};
    }
};

// The entry numbers of the pointer lines, in the order shown.
std::vector<int> pointer_numbers(const std::string& output) {
    std::vector<int> numbers;
    std::regex line("\n([0-9]+) +A:");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        numbers.push_back(std::stoi((*it)[1]));
    }
    return numbers;
}

TEST(Keys, BlankReturnAndBMoveThePointerWithWrapAround) {
    ThreeFiles disk;
    RunResult result = run(" \r BBB  X", disk.drives());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(pointer_numbers(lines(result.output)), (std::vector<int>{1, 2, 3, 1, 3, 2, 1, 2, 3}));
}

TEST(Keys, AKeyOfNoCommandIsEchoedAndTheLineShownAgain) {
    ThreeFiles disk;
    RunResult result = run("K!\x03X", disk.drives());
    const std::string line = "\n\r1    A:A.TXT        May  1,1990 10:30a [ARC] (   100) S  : ";
    std::string tail = line + "K" + line + "!" + line + "\x03" + line;
    ASSERT_GE(result.output.size(), tail.size());
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
}

TEST(Keys, LowerCaseLettersActAsUpperCase) {
    ThreeFiles disk;
    std::string output = lines(run("mX", disk.drives()).output);
    EXPECT_NE(output.find(": M MODE = MULTI-FILE\n1    A:A.TXT "), std::string::npos);
}

// A function or cursor key is a 0 and a second code; the second code acts
// as a typed key (the right arrow's is M, so it changes the mode).
TEST(Keys, SecondCodeOfACursorKeyActsAsATypedKey) {
    ThreeFiles disk;
    RunResult result = run("\0M\0KX"s, disk.drives());
    std::string output = lines(result.output);
    EXPECT_NE(output.find("S  : \0"s + "\n1    A:A.TXT"), std::string::npos);
    EXPECT_NE(output.find(": M MODE = MULTI-FILE"), std::string::npos);
    // The left arrow's second code, K, names no command.
    EXPECT_NE(output.find("M  : \0"s +
                          "\n1    A:A.TXT        May  1,1990 10:30a [ARC] (   100) M  : K\n1"),
              std::string::npos);
}

TEST(Keys, AnEmptyListTakesOnlyTheSecondTable) {
    TempDir empty;
    RunResult result = run("CDTB+-AVWZ/\\ \rFGHUEPQRYM?X", {{"DOSDRIVE_A", empty.path()}});
    EXPECT_EQ(result.exit_code, 1);
    std::string expected;
    for (char key : "CDTB+-AVWZ/\\ \rFGHUEPQRY"s)
        expected += "\n\rNo Files."s + key;
    expected += "\n\rNo Files.M MODE = MULTI-FILE\n\rNo Files.?";
    EXPECT_NE(result.output.find(expected), std::string::npos) << lines(result.output);
    EXPECT_NE(lines(result.output).find("Number Of Files: 0\n"), std::string::npos);
    EXPECT_EQ(lines(result.output).substr(lines(result.output).size() - 10), "\nNo Files.");
}

// With a directory at the pointer, SINGLE-FILE mode offers none of C, E, P,
// Q, R and Y; MULTI-FILE mode offers them whatever the pointer shows.
TEST(Keys, FileCommandsOnADirectoryOnlyInMultiFileMode) {
    TempDir dir;
    make_dir(dir, "AAA", {1990, 5, 1, 10, 30});
    make_file(dir, "B.TXT", 1, {1990, 5, 1, 10, 30});
    std::map<std::string, std::string> drives = {{"DOSDRIVE_A", dir.path()}};
    const std::string line = "\n\r1    A:AAA          May  1,1990 10:30a [DIR] (     0) ";
    std::string single = run("CEPQRYX", drives).output;
    std::string expected;
    for (char key : std::string("CEPQRY"))
        expected += line + "S  : " + key;
    EXPECT_NE(single.find(expected + line + "S  : "), std::string::npos) << lines(single);
    for (char key : std::string("CPQ")) {
        std::string multi = run(std::string("M") + key, drives).output;
        std::string echo = line + "M  : " + key;
        size_t at = multi.find(echo);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_NE(multi.substr(at + echo.size(), line.size()), line) << key << lines(multi);
    }
}

// testdata/core_help.txt is the screen of `filecaddy a: *.TXT` on ThreeFiles
// with the keys ?X in pipe mode, saved from standard output and checked
// against the help texts: the banner without the contribution lines, the
// eleven help lines (one backslash on the screen in the fifth), the list
// header, the pointer line again.
TEST(Keys, HelpShowsTheCommandsAndTheHeader) {
    ThreeFiles disk;
    RunResult result = run("?X", disk.drives(), {"a:", "*.TXT"});
    EXPECT_EQ(result.output,
              test_support::read_file(SOURCE_DIR "/filecaddy/tests/testdata/core_help.txt"));
}

}  // namespace
}  // namespace filecaddy_test
