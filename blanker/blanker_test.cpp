// blanker_test.cpp -- BLANKER as a user meets it: the real program with a
// mapped drive and keys on standard input; the screen and the files on disk.
#include "blanker/blanker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// blanker.cpp holds its own copies of the texts below, and most checks compare them byte for byte,
// so a change of wording or spacing there has to be made here too.
const std::string kPrompt = "Enter the name of the batch file: ";
// The leading CR LF is the empty line ask_modify() prints first. No line end follows the question,
// because the answer is shown on the same line.
const std::string kQuestion = "\r\n====>  Modify to print blank line? [y,n]: ";
// Of the three CR LF at the front, process_file() prints two before it puts the new text in place,
// and run() prints the third. The next prompt belongs to this text because run() goes straight
// back to its question. kPrompt must stay defined above, since these strings are built in the
// order they are written.
const std::string kFinished =
    "\r\n\r\n\r\nFinished processing.  Enter new filename or ENTER to quit...\r\n" + kPrompt;
// The first CR LF is the Enter that gives the empty name, shown on the prompt's line.
const std::string kGoodbye = "\r\nNo filename - returning to DOS\r\n";

// Runs the real program with the keys piped in, where \r stands for Enter. The keys must lead the
// program to its end, normally with a last Enter for an empty name: input that runs out earlier
// gives exit status 3. A drive argument is a host directory and may carry options after it, such
// as ",size=2000".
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
    // Without a prompt the whole output is returned, so a failed comparison shows what the program
    // did print, where substr() would throw on npos.
    size_t prompt = result.output.find(kPrompt);
    return prompt == std::string::npos ? result.output : result.output.substr(prompt);
}

TEST(EchoLine, OnlyTheWordEchoWithUpToFourTrailingBlanks) {
    struct Case {
        const char* line;
        bool echo;
    };
    // The length is checked before blanks are removed. "eChO" with four blanks has 8 characters
    // and passes; with five it has 9 and is turned down. Eight blanks pass the length check but
    // shrink to an empty string, which is not ECHO.
    const Case cases[] = {
        {"echo", true},       {"Echo", true},      {"ECHO", true},      {"eChO    ", true},
        {"echo     ", false}, {"echo.", false},    {"echo off", false}, {" echo", false},
        {"echo\t", false},    {"        ", false}, {"    ", false},     {"ech", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blanker::is_echo_line(c.line), c.echo) << '"' << c.line << '"';
    }
    // The explicit length 5 keeps the NUL in the view; from the plain literal it would be "echo"
    // and count as an echo line. A NUL is not a trailing blank, so it stays and the comparison
    // fails. By the same rule a line already changed to ECHO, blank, NUL is no echo line.
    EXPECT_FALSE(blanker::is_echo_line(std::string_view("echo\0", 5)));
}

// One run on TEST.BAT: its bytes before and after, and the exact screen in between.
struct EditCase {
    const char* name;
    std::string batch;    // TEST.BAT before
    std::string answers;  // keys after the name
    std::string after;    // TEST.BAT after
    std::string shown;    // the screen from the line of the name to the next prompt
};

// Texts with a NUL need an explicit length, or the string would end at the NUL: "ECHO \0\r\n" is 4
// + 1 + 1 + 2 = 8 bytes, and 13 with "cls\r\n" before it. The literal with \x1a is split because
// the e and c of "echo" are hex digits and would be read as part of the escape. In "x\rY" both x
// and Enter are wrong keys, hence two bells.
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
    // An answer takes effect without Enter, so the last \r is an empty name at the next prompt and
    // ends the program with status 0.
    auto result = run_blanker("test\r" + GetParam().answers + "\r", drive.path());
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_EQ(read_file(drive / "TEST.BAT"), GetParam().after);
    // The comparison covers everything after the start-up screen, so a question too many or too
    // few fails here even when the file comes out right.
    EXPECT_EQ(after_start(result), kPrompt + GetParam().shown + kGoodbye);
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

// GoogleTest allows only letters, digits and underscores in these names, so other characters
// become '_': "echo answered y" turns into "echo_answered_y". Two cases must not end up with the
// same name after this.
INSTANTIATE_TEST_SUITE_P(Lines, Edit, testing::ValuesIn(kEditCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        // The cast is needed because isalnum() is undefined for negative values, which a plain
        // char can hold.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

TEST(Names, ExtensionAddedAndNotFoundShowsTheNameAsTyped) {
    TempDir drive;
    write_file(drive / "GO.BAT", "echo\r\n");
    // A decoy: run() tries the name as typed first and adds .bat only when that fails, so go.bat
    // has to reach GO.BAT and not this file.
    write_file(drive / "GO.BAT.bat", "");
    auto result = run_blanker("nothere\rgo.bat\rn\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    // The message names "nothere" and not "nothere.bat", although the name with .bat was the last
    // one tried.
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

// A drive setting that cannot be read is refused before the first question,
// and the batch file on it is not touched.
TEST(Names, ABadDriveSettingIsRefused) {
    TempDir dir;
    write_file(dir / "TEST.BAT", "echo\r\n");
    const std::string setting = dir.path() + ",size=abc";
    // Started in the drive's directory: were the setting passed over, C:
    // would be the host's root and BLANKER would start here all the same.
    test_support::RunOptions options;
    options.environment["DOSDRIVE_C"] = setting;
    options.working_directory = dir.path();
    // The keys would name the file and answer Y if the program did start, so a setting wrongly
    // accepted would show up as a changed TEST.BAT.
    const RunResult result =
        test_support::run_piped(test_support::program_path("blanker"), "test\ry\r", options);
    // Empty output means that not even the start-up screen was printed; the complaint goes to
    // standard error alone.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "blanker: DOSDRIVE_C=" + setting +
                                 ": size=abc is not a size (size=N, NK or NM bytes)\n");
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(read_file(dir / "TEST.BAT"), "echo\r\n");
}

TEST(Names, ADeviceIsNoBatchFile) {
    TempDir drive;
    // The message comes only after both con and con.bat have been turned down. The second Enter
    // then ends the program.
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
    // The recording is compared whole, so a deliberate change to the text or layout of the screen
    // calls for a new recording.
    std::string expected = read_file(std::string(SOURCE_DIR) + "/blanker/testdata/session.screen");
    // Stops here when the recording yields no text, which would otherwise look like a wrong
    // screen.
    ASSERT_FALSE(expected.empty());
    // missing is not found, demo is found once .bat is added, q rings the bell, y changes the
    // line, and the next Enter ends the program. The last Enter is left unread.
    auto result = run_blanker("missing\rdemo\rqy\r\r", drive.path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, expected);
    // 32 bytes: 11 for the first line, 8 for the changed echo line with its NUL, and 13 for the
    // last.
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
    // The new text is begun beside the batch file, in SUB. Both directories are checked, so a
    // temporary file left in either one is noticed.
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
    EXPECT_FALSE(file_exists(drive / "SUB/ECHOTEMP.$$$"));
}

TEST(Replace, BatchFileOnAnotherDrive) {
    TempDir c, d;
    write_file(d / "X.BAT", "echo\r\nver\r\n");
    // The name is found as typed, so no .bat is added. The temporary file belongs on D, but C is
    // checked as well.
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
    // The old text stays on the drive while the new one is written, so both count: 1200 + 1500 =
    // 2700 bytes do not fit in 2000, though the new text alone would.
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
    // The batch file itself holds the first temporary name, so begin_new_text() gets "file exists"
    // and goes on to ECHOTEMP.$$1. That file then takes the batch file's place, which is why it
    // must be gone at the end.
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
    // The old 2400 bytes and the new 3000 come to 5400, more than the 3400 allowed, so a write
    // fails or the finishing step does. Both lead to the same message.
    auto result = run_blanker("big\r\r", drive.path() + ",size=3400");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.output,
                HasSubstr("\r\nDisk full writing the new text - big.bat is unchanged\r\n"));
    // After an error the program ends at once and does not return to the prompt.
    EXPECT_THAT(result.output, Not(HasSubstr("Finished processing")));
    EXPECT_EQ(read_file(drive / "BIG.BAT"), batch);
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

// ---- the host file keeps what the host knew about it

std::string dos_attributes(const std::string& path) {
    char value[16] = {};
    // getxattr() does not end the value with a NUL, so the returned length decides how much is
    // used. It gives -1 when the attribute is missing, which becomes "", the same as "none" in the
    // case table.
    ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    return length > 0 ? std::string(value, static_cast<size_t>(length)) : "";
}

std::vector<std::string> host_names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
    }
    // A directory is listed in no fixed order, so the names are sorted to make two lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// One host file with the properties that must survive the edit. A new file simply renamed over the
// old one would lose several of them.
struct HostFileCase {
    const char* name;
    std::string host_name;  // the batch file on the host
    std::string link_name;  // a link to it, the name the user types through; "" for none
    std::string typed;      // the name typed
    mode_t mode;
    std::string attributes;  // user.DOSATTRIB before ("" for none)
    // Differs from the value before only where the archive bit was clear: writing the file sets
    // 0x20, so 0x2 becomes 0x22.
    std::string attributes_after;
};

// The first and third cases type a DOS alias for a host name that does not fit DOS naming. The
// host name must come back unchanged, not replaced by the alias or by an upper-case form.
const HostFileCase kHostFileCases[] = {
    {"alias_of_a_long_name", "my build script.bat", "", "MYBUIL~1.BAT", 0644, "", ""},
    {"lower_case_name", "t.bat", "", "t", 0644, "", ""},
    {"dot_name_with_attributes", ".hidden", "", "HIDDEN~1", 0644, "0x22", "0x22"},
    {"hidden_without_archive_gets_archive", "H.BAT", "", "h", 0644, "0x2", "0x22"},
    {"mode_750", "RUN.BAT", "", "run", 0750, "", ""},
    {"through_a_link", "REAL.BAT", "LINK.BAT", "link", 0640, "0x20", "0x20"},
};

class HostFile : public testing::TestWithParam<HostFileCase> {};

TEST_P(HostFile, KeepsNameLinkModeOwnerAndAttributes) {
    const HostFileCase& c = GetParam();
    TempDir drive;
    const std::string host = drive / c.host_name;
    write_file(host, "echo\r\ncls\r\n");
    ASSERT_EQ(chmod(host.c_str(), c.mode), 0);
    // Giving a file to another owner normally needs root, so without it the test stops here. The
    // numbers only have to differ from the user running the test, so that a new file left with its
    // creator's owner is noticed.
    ASSERT_EQ(chown(host.c_str(), 4321, 8765), 0);
    if (!c.attributes.empty()) {
        ASSERT_EQ(
            setxattr(host.c_str(), "user.DOSATTRIB", c.attributes.data(), c.attributes.size(), 0),
            0);
    }
    if (!c.link_name.empty()) {
        // The link target is a bare name, relative to the drive's directory, so the link stays
        // inside the drive.
        ASSERT_EQ(symlink(c.host_name.c_str(), (drive / c.link_name).c_str()), 0);
    }
    const std::vector<std::string> names_before = host_names(drive.path());

    auto result = run_blanker(c.typed + "\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read_file(host), std::string("ECHO \0\r\ncls\r\n", 13));
    // The same list before and after shows both that no temporary file is left and that the batch
    // file was not renamed.
    EXPECT_EQ(host_names(drive.path()), names_before);
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(dos_attributes(host), c.attributes_after);
    if (!c.link_name.empty()) {
        // lstat() looks at the link itself. A replacement that put a regular file in the link's
        // place would pass the checks above on the target's name, but not this one.
        ASSERT_EQ(lstat((drive / c.link_name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostFile, testing::ValuesIn(kHostFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The temporary file is made new: a file or a link already under its name
// is never written through, and stays as it was.
TEST(Replace, ATemporaryNameThatIsTakenIsLeftAlone) {
    TempDir drive, outside;
    write_file(outside / "SECRET", "outside\r\n");
    write_file(drive / "TEST.BAT", "echo\r\n");
    // The first name is taken by a link and the next by a file, so the new text has to go to
    // ECHOTEMP.$$2. Its absence at the end means it became TEST.BAT.
    ASSERT_EQ(symlink((outside / "SECRET").c_str(), (drive / "ECHOTEMP.$$$").c_str()), 0);
    write_file(drive / "ECHOTEMP.$$1", "left from before\r\n");
    auto result = run_blanker("test\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read_file(drive / "TEST.BAT"), std::string("ECHO \0\r\n", 8));
    EXPECT_EQ(read_file(outside / "SECRET"), "outside\r\n");
    EXPECT_EQ(read_file(drive / "ECHOTEMP.$$1"), "left from before\r\n");
    struct stat st;
    ASSERT_EQ(lstat((drive / "ECHOTEMP.$$$").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$2"));
}

// A link whose file lies outside the drive is not written through.
TEST(Replace, ALinkOutOfTheDriveIsRefused) {
    TempDir drive, outside;
    write_file(outside / "REAL.BAT", "echo\r\n");
    ASSERT_EQ(symlink((outside / "REAL.BAT").c_str(), (drive / "OUT.BAT").c_str()), 0);
    // The link opens for reading, so the name is accepted and the refusal comes only from
    // begin_new_text(). That runs before the first line is read, so the y is never asked for.
    auto result = run_blanker("out\ry\r", drive.path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.output,
                HasSubstr("Access denied writing the batch file - out.bat is unchanged"));
    EXPECT_THAT(result.output, Not(HasSubstr("Modify")));
    EXPECT_EQ(read_file(outside / "REAL.BAT"), "echo\r\n");
    // Neither the link's directory nor the one it points into may gain a file.
    EXPECT_EQ(host_names(outside.path()), std::vector<std::string>{"REAL.BAT"});
    EXPECT_EQ(host_names(drive.path()), std::vector<std::string>{"OUT.BAT"});
}

// Ended by a signal half-way: the batch file is as it was, and the text so
// far is gone with the temporary file.
TEST(Replace, EndedHalfWayTheBatchFileIsWhole) {
    TempDir drive;
    write_file(drive / "TEST.BAT", "cls\r\necho\r\nver\r\n");
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    // A pseudo-terminal lets the test wait for the question and stop the program exactly there,
    // which keys piped in advance could not do.
    test_support::PtySession pty =
        test_support::start_in_pty(test_support::program_path("blanker"), options);
    ASSERT_TRUE(pty.wait_for("batch file: "));
    pty.type("test\r");
    ASSERT_TRUE(pty.wait_for("[y,n]: "));
    // Shows that the new text was already begun when the signal arrives; without this the last
    // check could pass with no temporary file ever made.
    ASSERT_TRUE(file_exists(drive / "ECHOTEMP.$$$"));
    kill(pty.pid, SIGTERM);
    // A program ended by a signal is reported as 128 plus the signal number, as shells do.
    EXPECT_EQ(pty.wait_exit(), 128 + SIGTERM);
    EXPECT_EQ(read_file(drive / "TEST.BAT"), "cls\r\necho\r\nver\r\n");
    EXPECT_FALSE(file_exists(drive / "ECHOTEMP.$$$"));
}

// In a real terminal: raw keys, the bell and the lines as a user sees them.
TEST(Terminal, ASessionInAPseudoTerminal) {
    TempDir drive;
    write_file(drive / "TEST.BAT", "@echo off\r\necho\r\n");
    test_support::PtyOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    // Each pair is a text to wait for and the keys to send once it appears. The y waits for the
    // bell that q causes, so the order on the screen is fixed.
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

// A batch file that cannot be written is reported before the first
// question, in words, and nothing on the disk changes.
struct UnwritableCase {
    const char* name;
    std::string drive_c_options;  // appended to drive C's setting
    std::string drive_d_options;  // drive D is mapped when not empty
    std::string typed;            // the name typed
    std::string keys;             // answers to "Abort, Retry, Fail?"
    int exit_code;
    // How often "Abort, Retry, Fail?" must appear: r asks again, so "rf" gives 2.
    int questions;
    // Empty for Abort, which ends the program with status 4 before BLANKER can print its own
    // message.
    std::string message;
};

const UnwritableCase kUnwritableCases[] = {
    {"write_protected_fail", ",ro", "", "test", "F", 1, 1,
     "Disk error writing the batch file - test.bat is unchanged"},
    {"write_protected_abort", ",ro", "", "test", "a", 4, 1, ""},
    {"write_protected_retry_then_fail", ",ro", "", "test", "rf", 1, 2,
     "Disk error writing the batch file - test.bat is unchanged"},
    {"other_drive_write_protected", "", ",ro", "d:test", "F", 1, 1,
     "Disk error writing the batch file - d:test.bat is unchanged"},
    {"read_only_batch_file", "", "", "keep", "", 1, 0,
     "Access denied writing the batch file - keep.bat is unchanged"},
};

class Unwritable : public testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, SaidBeforeTheFirstQuestionAndNothingChanges) {
    const UnwritableCase& c = GetParam();
    TempDir drive_c, drive_d;
    // The files go on the drive under test: D when the case gives it options, otherwise C.
    TempDir& home = c.drive_d_options.empty() ? drive_c : drive_d;
    write_file(home / "TEST.BAT", "echo\r\n");
    write_file(home / "KEEP.BAT", "echo\r\n");
    chmod((home / "KEEP.BAT").c_str(), 0444);
    // The extra y and Enter would answer the echo question if it were asked, so an edit that
    // wrongly goes ahead would change the file and be caught below.
    auto result = run_blanker(c.typed + "\r" + c.keys + "y\r", drive_c.path() + c.drive_c_options,
                              c.drive_d_options.empty() ? "" : drive_d.path() + c.drive_d_options);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
    int questions = 0;
    for (size_t at = result.output.find("Abort, Retry, Fail?"); at != std::string::npos;
         at = result.output.find("Abort, Retry, Fail?", at + 1)) {
        ++questions;
    }
    EXPECT_EQ(questions, c.questions) << result.output;
    if (!c.message.empty()) {
        EXPECT_THAT(result.output, HasSubstr("\r\n" + c.message + "\r\n"));
    }
    EXPECT_THAT(result.output, Not(HasSubstr("Modify")));
    // Errors must be put in words, not as "Error " and a number. The search minds case, so "Disk
    // error writing" does not match.
    EXPECT_THAT(result.output, Not(HasSubstr("Error ")));
    EXPECT_EQ(read_file(home / "TEST.BAT"), "echo\r\n");
    EXPECT_EQ(read_file(home / "KEEP.BAT"), "echo\r\n");
    for (const TempDir* dir : {&drive_c, &drive_d}) {
        EXPECT_FALSE(file_exists(*dir / "ECHOTEMP.$$$")) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Unwritable, testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Arguments: --help and --version answer on standard output without the
// start-up screen; anything else is refused with the usage line.
TEST(BlankerArguments, HelpVersionAndRefusals) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* output;  // what standard output starts with
        const char* errors;
    };
    const Case cases[] = {
        {{"--version"}, 0, "BLANKER 1.02\n", ""},
        {{"--help"}, 0, "usage: blanker [--help | --version]\n", ""},
        {{"--bogus"}, 2, "", "blanker: unknown argument --bogus\nusage: blanker"},
        {{"FILE.BAT"}, 2, "", "blanker: unknown argument FILE.BAT\n"},
        // An abbreviation of an option is the option; a value it takes none
        // of, or "--", is refused as the word it is.
        {{"--vers"}, 0, "BLANKER 1.02\n", ""},
        {{"--help=no"}, 2, "", "blanker: unknown argument --help=no\n"},
        {{"--help", "--"}, 2, "", "blanker: unknown argument --\n"},
    };
    for (const Case& c : cases) {
        test_support::RunOptions options;
        options.arguments = c.arguments;
        RunResult result =
            test_support::run_piped(test_support::program_path("blanker"), "", options);
        // Names the failing case by its last argument; back() needs at least one argument in each
        // case.
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(result.exit_code, c.exit_code);
        // Only the beginning is compared, so an empty expected text matches anything. The check on
        // exit_code below therefore asks separately for empty output after a refusal.
        EXPECT_EQ(result.output.substr(0, std::strlen(c.output)), c.output);
        EXPECT_EQ(result.errors.substr(0, std::strlen(c.errors)), c.errors);
        if (c.exit_code != 0) {
            EXPECT_EQ(result.output, "");
        }
    }
    // The help names every exit status, Abort's too.
    test_support::RunOptions help;
    help.arguments = {"--help"};
    const std::string text =
        test_support::run_piped(test_support::program_path("blanker"), "", help).output;
    // The help breaks its lines inside these sentences, so each searched text is a piece that lies
    // within one line. Rewrapping the help can make these checks fail.
    EXPECT_NE(text.find("after Abort at \"Abort, Retry, Fail?\""), std::string::npos) << text;
    EXPECT_NE(text.find("5 when a DOSDRIVE_ setting cannot be"), std::string::npos) << text;
}

}  // namespace
