// terminal_test.cpp -- raw mode while a program runs, and the terminal's own
// modes back on every way out.  The modes are read from the master side of
// the pseudo-terminal, which shares them with the program's side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

bool is_raw(int master_fd) {
    termios modes{};
    if (tcgetattr(master_fd, &modes) != 0) return false;
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (modes.c_iflag & (IXON | ICRNL)) == 0;
}

bool is_cooked(int master_fd) {
    termios modes{};
    if (tcgetattr(master_fd, &modes) != 0) return false;
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
           (modes.c_iflag & IXON) != 0;
}

test_support::PtySession start_probe(const std::string& command) {
    test_support::PtyOptions options;
    options.arguments = {command};
    return test_support::start_in_pty(test_support::program_path("console_probe"), options);
}

TEST(Terminal, RawWhileRunningAndRestoredAtTheEnd) {
    auto session = start_probe("modes");
    ASSERT_TRUE(session.wait_for("MODES "));
    ASSERT_TRUE(session.wait_for("\r\n"));
    EXPECT_NE(session.output.find("MODES raw"), std::string::npos);
    EXPECT_TRUE(is_raw(session.master_fd));
    session.type("q");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_TRUE(is_cooked(session.master_fd));
}

TEST(Terminal, IsRestoredForEverySignalThatEndsTheProgram) {
    std::vector<int> ending = test_support::signals_that_end_a_process();
    ASSERT_GT(ending.size(), 40u) << "the real-time signals end a process too";
    for (int signal_number : ending) {
        SCOPED_TRACE(strsignal(signal_number));
        auto session = start_probe("modes");
        ASSERT_TRUE(session.wait_for("MODES raw"));
        ASSERT_TRUE(is_raw(session.master_fd));
        kill(session.pid, signal_number);
        if (signal_number == SIGPIPE || signal_number == SIGXFSZ) {
            // Ignored: the write that meets a gone reader or the size limit
            // fails instead, and the program goes on.
            session.type("q");
            EXPECT_EQ(session.wait_exit(), 0);
        } else {
            EXPECT_EQ(session.wait_exit(), 128 + signal_number);
        }
        EXPECT_TRUE(is_cooked(session.master_fd));
    }
}

// A stop from outside (kill -TSTP; Ctrl-Z itself is a key) gives the
// terminal back for the time of the stop, and the program then goes on with
// its keys in raw mode.  The program leads its own session here, so the host
// drops the stop itself and no SIGCONT follows (one would also clear a stop
// left pending, which is how a handler that never lets the stop through
// goes round forever unnoticed).
TEST(Terminal, GoesOnAfterAStopFromOutside) {
    auto session = start_probe("keys");
    ASSERT_TRUE(session.wait_for("ready"));
    kill(session.pid, SIGTSTP);
    session.type("a");
    EXPECT_TRUE(session.wait_for("KEY 1E61", 5000)) << session.output;
    EXPECT_TRUE(is_raw(session.master_fd));
    session.type("q");
    EXPECT_EQ(session.wait_exit(5000), 0);
    EXPECT_TRUE(is_cooked(session.master_fd));
}

TEST(Terminal, RestoredAfterACrash) {
    auto session = start_probe("crash");
    EXPECT_EQ(session.wait_exit(), 128 + SIGSEGV);
    EXPECT_TRUE(is_cooked(session.master_fd));
    EXPECT_NE(session.output.find("crashing"), std::string::npos);
}

TEST(Terminal, NormalForAChildProgramAndRawAgainAfterwards) {
    test_support::TempDir drive;
    test_support::write_file(drive / "MODES.SH",
                             "#!/bin/sh\n"
                             "case \"$(stty -a)\" in *-icanon*) echo CHILD raw;; *) echo CHILD "
                             "cooked;; esac\nexit 5\n");
    chmod((drive / "MODES.SH").c_str(), 0755);
    test_support::PtyOptions options;
    options.arguments = {"exec", "C:\\MODES.SH", ""};
    options.environment["DOSDRIVE_C"] = drive.path();
    auto session = test_support::start_in_pty(test_support::program_path("console_probe"), options);
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_NE(session.output.find("CHILD cooked"), std::string::npos) << session.output;
    EXPECT_NE(session.output.find("EXEC 0 RETURN 5\r\nMODES raw"), std::string::npos)
        << session.output;
    EXPECT_TRUE(is_cooked(session.master_fd));
}

TEST(Terminal, CtrlCTypedIsAKeyAndNeverStopsTheProgram) {
    auto session = start_probe("keys");
    ASSERT_TRUE(session.wait_for("ready"));
    session.type("\x03\x1c\x1aq");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_NE(session.output.find("KEY 2E03"), std::string::npos);
    EXPECT_NE(session.output.find("KEY 2B1C"), std::string::npos);  // Ctrl-backslash
    EXPECT_NE(session.output.find("KEY 2C1A"), std::string::npos);  // Ctrl-Z
}

// A program that lets Ctrl-Z stop it, started by a shell with job control:
// the key stops it with the terminal in its own modes, and "fg" brings it
// back raw, its line shown again.  From a pipe Ctrl-Z stays a key.
TEST(Terminal, CtrlZStopsTheProgramForTheShellWhereItIsLetDoSo) {
    test_support::PtyOptions options;
    options.arguments = {"-i"};
    options.environment["PS1"] = "shell> ";
    auto shell = test_support::start_in_pty("/bin/sh", options);
    ASSERT_TRUE(shell.wait_for("shell> "));
    shell.type(test_support::program_path("console_probe") + " stops\r");
    ASSERT_TRUE(shell.wait_for("ready\r\nkey? "));
    shell.output.clear();
    shell.type("\x1a");
    ASSERT_TRUE(shell.wait_for("shell> ")) << shell.output;
    EXPECT_NE(shell.output.find("Stopped"), std::string::npos) << shell.output;
    EXPECT_TRUE(is_cooked(shell.master_fd));
    shell.output.clear();
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_for("key? ")) << shell.output;
    EXPECT_TRUE(is_raw(shell.master_fd));
    shell.type("a");
    ASSERT_TRUE(shell.wait_for("KEY 1E61"));
    EXPECT_EQ(shell.output.find("KEY 2C1A"), std::string::npos) << "Ctrl-Z was used up";
    shell.type("q");
    ASSERT_TRUE(shell.wait_for("shell> "));
    shell.type("exit\r");
    EXPECT_EQ(shell.wait_exit(), 0);

    test_support::RunOptions piped;
    piped.arguments = {"stops"};
    const test_support::RunResult keys =
        test_support::run_piped(test_support::program_path("console_probe"), "\x1aq", piped);
    EXPECT_EQ(keys.exit_code, 0);
    EXPECT_NE(keys.output.find("KEY 2C1A"), std::string::npos) << keys.output;
}

}  // namespace
