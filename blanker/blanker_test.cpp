// blanker_test.cpp -- BLANKER as a user meets it: the real program with a
// mapped drive and keys on standard input; the screen and the files on disk.
#include "blanker/blanker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::RunResult;
using test_support::TempDir;
using test_support::write_file;
using testing::HasSubstr;
using testing::Not;

const std::string kPrompt = "Enter the name of the batch file: ";
const std::string kQuestion = "\r\n====>  Modify to print blank line? [y,n]: ";
const std::string kFinished =
    "\r\n\r\n\r\nFinished processing.  Enter new filename or ENTER to quit...\r\n" + kPrompt;
const std::string kGoodbye = "\r\nNo filename - returning to DOS\r\n";

RunResult run_blanker(const std::string& keys, const std::string& drive_c,
                      const std::string& drive_d = "") {
    test_support::RunOptions options;
    options.environment["DOSDRIVE_C"] = drive_c;
    if (!drive_d.empty()) options.environment["DOSDRIVE_D"] = drive_d;
    options.timeout_ms = 10000;
    return test_support::run_piped(test_support::program_path("blanker"), keys, options);
}

// What the screen shows after the start-up screen.
std::string after_start(const RunResult& result) {
    size_t prompt = result.output.find(kPrompt);
    return prompt == std::string::npos ? result.output : result.output.substr(prompt);
}

TEST(EchoLine, OnlyTheWordEchoWithUpToFourTrailingBlanks) {
    struct Case {
        const char* line;
        bool echo;
    };
    const Case cases[] = {
        {"echo", true},       {"Echo", true},      {"ECHO", true},      {"eChO    ", true},
        {"echo     ", false}, {"echo.", false},    {"echo off", false}, {" echo", false},
        {"echo\t", false},    {"        ", false}, {"    ", false},     {"ech", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blanker::is_echo_line(c.line), c.echo) << '"' << c.line << '"';
    }
    EXPECT_FALSE(blanker::is_echo_line(std::string_view("echo\0", 5)));
}

struct EditCase {
    const char* name;
    std::string batch;    // TEST.BAT before
    std::string answers;  // keys after the name
    std::string after;    // TEST.BAT after
    std::string shown;    // the screen from the line of the name to the next prompt
};

const EditCase kEditCases[] = {
    {"no echo lines: rewritten with CR LF, no question", "dir\ncls\r\n", "", "dir\r\ncls\r\n",
     "test\r\ndir\r\ncls\r\n" + kFinished},
    {"echo answered y", "echo\r\n", "y", std::string("ECHO \0\r\n", 8),
     "test\r\necho\r\n" + kQuestion + "Y\r\n\r\n" + kFinished},
    {"echo answered n", "Echo\r\n", "n", "ECHO\r\n",
     "test\r\nEcho\r\n" + kQuestion + "N\r\n\r\n" + kFinished},
    {"another key: a bell and another key", "ECHO\r\n", "x\rY", std::string("ECHO \0\r\n", 8),
     "test\r\nECHO\r\n" + kQuestion + "\a\aY\r\n\r\n" + kFinished},
    {"four trailing blanks: an echo line", "echo    \r\n", "n", "ECHO\r\n",
     "test\r\necho    \r\n" + kQuestion + "N\r\n\r\n" + kFinished},
    {"five trailing blanks: copied", "echo     \r\n", "", "echo     \r\n",
     "test\r\necho     \r\n" + kFinished},
    {"echo. and echo off and blanks: copied", "echo.\r\necho off\r\n        \r\n  echo\r\n", "",
     "echo.\r\necho off\r\n        \r\n  echo\r\n",
     "test\r\necho.\r\necho off\r\n        \r\n  echo\r\n" + kFinished},
    {"line ends: CR LF, LF, lone CR; text ends at 1A",
     "a\nb\rc\r\n\r\nd\x1a"
     "echo\r\n",
     "", "a\r\nb\r\nc\r\n\r\nd\r\n", "test\r\na\r\nb\r\nc\r\n\r\nd\r\n" + kFinished},
    {"empty file stays empty", "", "", "", "test\r\n" + kFinished},
    {"last line without a line end", "cls\r\necho", "y", std::string("cls\r\nECHO \0\r\n", 13),
     "test\r\ncls\r\necho\r\n" + kQuestion + "Y\r\n\r\n" + kFinished},
};

class Edit : public testing::TestWithParam<EditCase> {};

TEST_P(Edit, RewritesTheBatchFile) {
    TempDir drive;
    write_file(drive / "TEST.BAT", GetParam().batch);
    auto result = run_blanker("test\r" + GetParam().answers + "\r", drive.path());
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_EQ(read_file(drive / "TEST.BAT"), GetParam().after);
    EXPECT_EQ(after_start(result), kPrompt + GetParam().shown + kGoodbye);
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Lines, Edit, testing::ValuesIn(kEditCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

TEST(Names, ExtensionAddedAndNotFoundShowsTheNameAsTyped) {
    TempDir drive;
    write_file(drive / "GO.BAT", "echo\r\n");
    write_file(drive / "GO.BAT.bat", "");
    auto result = run_blanker("nothere\rgo.bat\rn\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_THAT(result.output, HasSubstr(kPrompt +
                                         "nothere\r\nSorry, I couldn't find nothere.\r\n\r\n"
                                         "Try again ( or just hit the ENTER key to quit ).\r\n" +
                                         kPrompt + "go.bat\r\necho\r\n"));
    EXPECT_EQ(read_file(drive / "GO.BAT"), "ECHO\r\n");
}

TEST(Names, EnterAloneEndsTheProgram) {
    TempDir drive;
    auto result = run_blanker("\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(after_start(result), kPrompt + "\r\nNo filename - returning to DOS\r\n");
}

TEST(Names, ADeviceIsNoBatchFile) {
    TempDir drive;
    auto result = run_blanker("con\r\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_THAT(result.output, HasSubstr("Sorry, I couldn't find con."));
}

// The whole screen of one session, byte for byte.  session.keys holds the
// keys; session.screen was made by running
//   printf 'missing\rdemo\rqy\r' | DOSDRIVE_C=<dir with DEMO.BAT> blanker
// with DEMO.BAT = "@echo off\r\necho\r\ntype readme\r\n", and checked line by
// line against the program's texts (box columns 15 and 56, the bells, the
// CR LF of every line).
TEST(Transcript, AWholeSessionByteForByte) {
    TempDir drive;
    write_file(drive / "DEMO.BAT", "@echo off\r\necho\r\ntype readme\r\n");
    std::string expected = read_file(std::string(SOURCE_DIR) + "/blanker/testdata/session.screen");
    ASSERT_FALSE(expected.empty());
    auto result = run_blanker("missing\rdemo\rqy\r\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(read_file(drive / "DEMO.BAT"),
              std::string("@echo off\r\nECHO \0\r\ntype readme\r\n", 32));
}

// ---- the batch file is never lost

TEST(Replace, BatchFileInAnotherDirectory) {
    TempDir drive;
    mkdir((drive / "SUB").c_str(), 0755);
    write_file(drive / "SUB/X.BAT", "echo\n");
    auto result = run_blanker("sub\\x\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_file(drive / "SUB/X.BAT"), std::string("ECHO \0\r\n", 8));
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
    EXPECT_FALSE(file_exists(drive / "SUB/ECHOTEMP.$$$"));
}

TEST(Replace, BatchFileOnAnotherDrive) {
    TempDir c, d;
    write_file(d / "X.BAT", "echo\r\nver\r\n");
    auto result = run_blanker("d:x.bat\rn\r", c.path(), d.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read_file(d / "X.BAT"), "ECHO\r\nver\r\n");
    EXPECT_FALSE(file_exists(c / "ECHOTEMP.$$$"));
    EXPECT_FALSE(file_exists(d / "ECHOTEMP.$$$"));
}

TEST(Replace, OtherDriveFullLeavesTheBatchFileUntouched) {
    TempDir c, d;
    std::string batch;
    for (int i = 0; i < 300; ++i)
        batch += "dir\n";  // 1200 bytes, 1500 once rewritten
    write_file(d / "X.BAT", batch);
    auto result = run_blanker("d:x.bat\r\r", c.path(), d.path() + ",size=2000");
    EXPECT_NE(result.exit_code, 0);
    EXPECT_THAT(result.output, HasSubstr("Disk full writing the new text - d:x.bat is unchanged"));
    EXPECT_EQ(read_file(d / "X.BAT"), batch);
    EXPECT_FALSE(file_exists(c / "ECHOTEMP.$$$"));
    EXPECT_FALSE(file_exists(d / "ECHOTEMP.$$$"));
}

TEST(Replace, ABatchFileNamedLikeTheTemporaryFile) {
    TempDir drive;
    write_file(drive / "ECHOTEMP.$$$", "echo\r\ncls\r\n");
    auto result = run_blanker("echotemp.$$$\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_file(drive / "ECHOTEMP.$$$"), std::string("ECHO \0\r\ncls\r\n", 13));
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$1"));
}

TEST(Replace, FullDiskEndsWithAMessageAndTheBatchFileUntouched) {
    TempDir drive;
    std::string batch;
    for (int i = 0; i < 600; ++i)
        batch += "rem\n";  // 2400 bytes, 3000 once rewritten
    write_file(drive / "BIG.BAT", batch);
    auto result = run_blanker("big\r\r", drive.path() + ",size=3400");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.output,
                HasSubstr("\r\nDisk full writing ECHOTEMP.$$$ - big.bat is unchanged\r\n"));
    EXPECT_THAT(result.output, Not(HasSubstr("Finished processing")));
    EXPECT_EQ(read_file(drive / "BIG.BAT"), batch);
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

TEST(Replace, AReadOnlyBatchFileIsLeftAsItWas) {
    TempDir drive;
    write_file(drive / "KEEP.BAT", "echo\r\n");
    chmod((drive / "KEEP.BAT").c_str(), 0444);
    auto result = run_blanker("keep\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.output, HasSubstr("Cannot replace the batch file - keep.bat is unchanged"));
    EXPECT_EQ(read_file(drive / "KEEP.BAT"), "echo\r\n");
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

// In a real terminal: raw keys, the bell and the lines as a user sees them.
TEST(Terminal, ASessionInAPseudoTerminal) {
    TempDir drive;
    write_file(drive / "TEST.BAT", "@echo off\r\necho\r\n");
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    auto result = test_support::run_in_pty(
        test_support::program_path("blanker"),
        {{"batch file: ", "test\r"}, {"[y,n]: ", "q"}, {"\a", "y"}, {"ENTER to quit...", "\r"}},
        options);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("=  BLANKER(b) version 1.02               =\r\n"));
    EXPECT_THAT(result.output, HasSubstr("[y,n]: \aY\r\n"));
    EXPECT_THAT(result.output, HasSubstr("No filename - returning to DOS\r\n"));
    EXPECT_EQ(read_file(drive / "TEST.BAT"), std::string("@echo off\r\nECHO \0\r\n", 19));
}

struct ReadOnlyCase {
    const char* name;
    std::string keys;  // answers to "Abort, Retry, Fail?"
    int exit_code;
    int questions;
};

const ReadOnlyCase kReadOnlyCases[] = {
    {"fail", "F", 1, 1},
    {"abort", "a", 4, 1},
    {"retry_then_fail", "rf", 1, 2},
};

class ReadOnlyDrive : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyDrive, AsksAbortRetryFailAndLeavesTheBatchFile) {
    TempDir drive;
    write_file(drive / "TEST.BAT", "echo\r\n");
    auto result = run_blanker("test\r" + GetParam().keys + "\r", drive.path() + ",ro");
    EXPECT_EQ(result.exit_code, GetParam().exit_code) << result.output;
    int questions = 0;
    for (size_t at = result.output.find("Abort, Retry, Fail?"); at != std::string::npos;
         at = result.output.find("Abort, Retry, Fail?", at + 1)) {
        ++questions;
    }
    EXPECT_EQ(questions, GetParam().questions);
    if (GetParam().exit_code == 1) {
        EXPECT_THAT(result.output, HasSubstr("Cannot create ECHOTEMP.$$$ - test.bat is unchanged"));
    }
    EXPECT_THAT(result.output, Not(HasSubstr("Modify")));
    EXPECT_EQ(read_file(drive / "TEST.BAT"), "echo\r\n");
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReadOnlyDrive, testing::ValuesIn(kReadOnlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
