// exec_test.cpp -- child programs: a script with its arguments and return
// code, its working directory and environment, files the host cannot run,
// and DOS programs through the DOSEXEC command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/testing/fs_test_drives.h"
#include "platform/internal.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Runs real host scripts through dos::exec and judges each one by the return code kept and by the
// file the child left behind. The fixture mounts `disk` as drive C and clears DOSEXEC before
// start(), so a test takes the emulator path only when it sets that variable itself. Programs
// named by a DOS path are written below `disk`, while emulators live in `host_` and are named by
// host path.
class Exec : public fs_test::DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        unsetenv("DOSEXEC");
        mount('C', disk.path());
        start();
    }
    void TearDown() override {
        unsetenv("DOSEXEC");
        unsetenv("EXEC_TEST_VALUE");
        dos::detail::restore_console();
        DriveTest::TearDown();
    }
    void write_program(const std::string& path, const std::string& text, mode_t mode = 0755) {
        write_file(path, text);
        // The mode decides the path through exec: host_can_run asks for execute permission first,
        // so 0644 makes even a script with a `#!` line one the host cannot run.
        chmod(path.c_str(), mode);
    }

    TempDir host_;
};

// Writes its argument count, its arguments, $EXEC_TEST_VALUE and its working
// directory into OUT.TXT there, and ends with code 7.
const char kReporter[] =
    "#!/bin/sh\n"
    "{ printf '%s|' \"$#\" \"$@\"; printf '%s|%s\\n' \"$EXEC_TEST_VALUE\" \"$(pwd)\"; } > OUT.TXT\n"
    "exit 7\n";

TEST_F(Exec, RunsAScriptWithItsArgumentsAndKeepsTheReturnCode) {
    write_program(disk / "REPORT.SH", kReporter);
    setenv("EXEC_TEST_VALUE", "ours", 1);
    // Two blanks in a row give no empty argument, as split_words keeps only words with text in
    // them: three arguments here.
    EXPECT_EQ(dos::exec("C:\\REPORT.SH", "one  two\tthree"), 0);
    EXPECT_EQ(dos::get_return_code(), 7);
    EXPECT_EQ(read_file(disk / "OUT.TXT"), "3|one|two|three|ours|" + disk.path() + "\n");
}

TEST_F(Exec, TheChildWorksInTheCurrentDosDirectory) {
    ASSERT_EQ(mkdir((disk / "SUB").c_str(), 0755), 0);
    write_program(disk / "REPORT.SH", kReporter);
    ASSERT_EQ(dos::change_directory("\\SUB"), 0);
    // The script is found from the root of the drive, but OUT.TXT is a relative name and so lands
    // in SUB, the child's working directory.
    EXPECT_EQ(dos::exec("\\REPORT.SH", ""), 0);
    EXPECT_EQ(read_file(disk / "SUB/OUT.TXT"), "0||" + (disk / "SUB") + "\n");
}

TEST_F(Exec, ShellCharactersInTheTailAreOnlyText) {
    write_program(disk / "REPORT.SH", kReporter);
    // The tail splits at its two blanks into three words, which go to execve as they stand; an
    // expansion would change the text read back or create HACKED.
    EXPECT_EQ(dos::exec("C:\\REPORT.SH", "a;touch${IFS}HACKED $(id) `x`"), 0);
    EXPECT_FALSE(test_support::file_exists(disk / "HACKED"));
    EXPECT_EQ(read_file(disk / "OUT.TXT"),
              "3|a;touch${IFS}HACKED|$(id)|`x`||" + disk.path() + "\n");
}

TEST_F(Exec, FilesTheHostCannotRunFailTheCall) {
    write_program(disk / "NOTES.TXT", "just text\n", 0644);
    write_program(disk / "NOEXEC.SH", kReporter, 0644);
    write_program(disk / "GAME.COM", "\xb4\x4c\xcd\x21", 0755);
    // In turn: no execute permission, a script without it, an executable file that is neither ELF
    // nor `#!` with DOSEXEC unset, and no file at all.
    const char* cases[] = {"C:\\NOTES.TXT", "C:\\NOEXEC.SH", "C:\\GAME.COM", "C:\\MISSING.EXE"};
    for (const char* program : cases) {
        EXPECT_LT(dos::exec(program, ""), 0) << program;
    }
    EXPECT_EQ(dos::exec("C:\\MISSING.EXE", ""), -dos::kFileNotFound);
}

TEST_F(Exec, DosProgramsGoThroughTheDosexecCommand) {
    write_program(disk / "GAME.COM", "\xb4\x4c\xcd\x21", 0644);
    std::string emulator = host_ / "emulator";
    write_program(emulator, "#!/bin/sh\nprintf '%s|' \"$@\" > EMULATED.TXT\nexit 3\n");
    // The value is itself split at blanks, so the emulator gets `-quiet`, then the program's host
    // path, then the words of the tail.
    setenv("DOSEXEC", (emulator + " -quiet").c_str(), 1);
    EXPECT_EQ(dos::exec("C:\\game.com", "level2"), 0);
    EXPECT_EQ(dos::get_return_code(), 3);
    EXPECT_EQ(read_file(disk / "EMULATED.TXT"), "-quiet|" + (disk / "GAME.COM") + "|level2|");
    // A batch file that is no host script is the emulator's too.
    write_program(disk / "START.BAT", "echo off\r\ngame\r\n", 0644);
    EXPECT_EQ(dos::exec("C:\\START.BAT", "fast"), 0);
    EXPECT_EQ(read_file(disk / "EMULATED.TXT"), "-quiet|" + (disk / "START.BAT") + "|fast|");
    // Only DOS programs: another file the host cannot run still fails.
    write_program(disk / "NOTES.TXT", "text", 0644);
    EXPECT_LT(dos::exec("C:\\NOTES.TXT", ""), 0);
}

TEST_F(Exec, TheDosexecCommandIsToldTheDosNames) {
    ASSERT_EQ(mkdir((disk / "Long Name").c_str(), 0755), 0);
    write_program(disk / "Long Name/my game.com", "\xb4\x4c\xcd\x21", 0644);
    std::string emulator = host_ / "emulator";
    write_program(emulator,
                  "#!/bin/sh\nprintf '%s|%s' \"$DOSEXEC_PROGRAM\" \"$DOSEXEC_DIRECTORY\" > "
                  "NAMES.TXT\n");
    setenv("DOSEXEC", emulator.c_str(), 1);
    // What our own environment says is not passed on.
    setenv("DOSEXEC_PROGRAM", "C:\\OTHER.COM", 1);
    ASSERT_EQ(dos::change_directory("\\LONGNA~1"), 0);
    // A name relative to the current directory, yet DOSEXEC_PROGRAM must hold the full path from
    // the drive down.
    EXPECT_EQ(dos::exec("mygame~1.com", ""), 0);
    EXPECT_EQ(read_file(disk / "Long Name/NAMES.TXT"), "C:\\LONGNA~1\\MYGAME~1.COM|C:\\LONGNA~1");
    ASSERT_EQ(dos::change_directory("\\"), 0);
    EXPECT_EQ(dos::exec("longna~1\\mygame~1.com", ""), 0);
    // In the root there are no parts below the drive, so the directory is `C:\` with its
    // backslash.
    EXPECT_EQ(read_file(disk / "NAMES.TXT"), "C:\\LONGNA~1\\MYGAME~1.COM|C:\\");
    // TearDown does not clear this variable, so the test does.
    unsetenv("DOSEXEC_PROGRAM");
}

}  // namespace
