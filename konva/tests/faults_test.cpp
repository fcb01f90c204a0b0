// faults_test.cpp -- what KONVA leaves behind when the disk fails under a
// conversion or a Menu Two operation: a source read that fails part-way
// (planned through DOSFAULT) answered with Abort, Retry or Fail, the
// file-size limit, a signal while DOS's question waits, a planted link; and
// the user's screen back after every signal that ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "konva/tests/konva_session.h"

namespace konva::testing {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// DOS's question, on the two bottom rows of the screen's frame.
constexpr char kQuestion[] = "\nRead fault error reading drive C\nAbort, Retry, Fail?\n\f\n";
constexpr char kCannotRead[] = "KONVA aborted. Cannot read source file.";
// The second host read of the source comes back short and the third fails,
// as a disk does just before a bad sector: in the middle of the source.
constexpr char kFaultPartWay[] = "read:2:short,read:3:eio";

// 600000 bytes of ASCII text: more than two read units of Menu Two, many of
// Menu One.
const std::string& source_text() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 600000; ++i)
            t += "line " + std::to_string(i) + " of the source\r\n";
        t.resize(600000);
        return t;
    }();
    return text;
}

struct Answer {
    const char* name;
    const char* keys;  // the answer and what follows it up to the end
    int exit_code;
};

// ASCII to WordStar (AW) in Menu One and XOR with 00 (a copy) in Menu Two.
struct Operation {
    const char* name;
    const char* before_names;
    const char* after_names;
};
const Operation kOperations[] = {{"menu_one", "AW", ""}, {"menu_two", " X", "00"}};

TEST(KonvaFaults, ASourceReadFaultLeavesNoPartialTarget) {
    const Answer kAnswers[] = {
        {"abort", "A", 4},
        {"fail", "F", 0},
    };
    for (const Operation& operation : kOperations) {
        for (const Answer& answer : kAnswers) {
            SCOPED_TRACE(std::string(operation.name) + " " + answer.name);
            TempDir drive;
            write_file(drive / "IN.TXT", source_text());
            std::string keys = std::string(operation.before_names) + "IN.TXT\rOUT.TXT\r" +
                               operation.after_names + answer.keys + end_key() + "N";
            Session s = run_konva(keys, drive, {{"DOSFAULT", kFaultPartWay}});
            EXPECT_NE(s.run.output.find(kQuestion), std::string::npos) << s.run.output;
            EXPECT_EQ(s.run.exit_code, answer.exit_code);
            EXPECT_FALSE(file_exists(drive / "OUT.TXT"));
            EXPECT_EQ(read_file(drive / "IN.TXT"), source_text());
            if (answer.exit_code == 0) {
                EXPECT_TRUE(s.shows(20, 19, kCannotRead));
                EXPECT_TRUE(s.last().contains(kAnother));
            }
        }
    }
}

TEST(KonvaFaults, RetryAfterAReadFaultConvertsTheWholeSource) {
    TempDir drive;
    const std::string text = source_text();
    write_file(drive / "IN.TXT", text);
    Session s =
        run_konva(" XIN.TXT\rOUT.TXT\r00R" + end_key() + "N", drive, {{"DOSFAULT", kFaultPartWay}});
    EXPECT_NE(s.run.output.find(kQuestion), std::string::npos);
    EXPECT_EQ(s.run.exit_code, 0);
    EXPECT_TRUE(read_file(drive / "OUT.TXT") == text);
}

TEST(KonvaFaults, TheFileSizeLimitIsAFullDisk) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        TempDir drive;
        write_file(drive / "IN.TXT", source_text());
        test_support::RunOptions options;
        // 40 blocks of 512 bytes.
        options.arguments = {"-c", "ulimit -f 40 && exec \"$0\"",
                             test_support::program_path("konva")};
        options.environment = {{"DOSDRIVE_C", drive.path()}, {"DOSCLOCK", "fast"}};
        std::string keys =
            std::string(operation.before_names) + "IN.TXT\rOUT.TXT\r" + operation.after_names + "N";
        test_support::RunResult result = test_support::run_piped("/bin/sh", keys, options);
        EXPECT_NE(result.output.find("KONVA aborted. Cannot write to target file. Disk possibly "
                                     "full."),
                  std::string::npos)
            << result.output;
        EXPECT_LT(result.exit_code, 128) << "no signal ends it";
        EXPECT_FALSE(file_exists(drive / "OUT.TXT"));
    }
}

// A name that nothing lists (a dangling link) is still taken: the target is
// made new or not at all, and never through a link.
TEST(KonvaFaults, ATargetIsNeverMadeThroughALink) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        TempDir drive;
        TempDir outside;
        write_file(drive / "IN.TXT", "text\r\n");
        ASSERT_EQ(symlink((outside / "made").c_str(), (drive / "OUT.TXT").c_str()), 0);
        Session s = run_konva(std::string(operation.before_names) + "IN.TXT\rOUT.TXT\r" +
                                  operation.after_names + end_key() + "N",
                              drive);
        EXPECT_TRUE(s.shows(20, 19, "KONVA aborted. Cannot create target file."));
        EXPECT_FALSE(file_exists(outside / "made"));
    }
}

// A signal that ends the program while DOS's question waits, the target half
// written: the target goes and the user's screen comes back.
TEST(KonvaFaults, ASignalWhileTheQuestionWaitsLeavesNoPartialTarget) {
    TempDir drive;
    write_file(drive / "IN.TXT", source_text());
    test_support::PtyOptions options = pty_options(drive, "", true);
    options.environment["DOSFAULT"] = kFaultPartWay;
    auto session = test_support::start_in_pty(test_support::program_path("konva"), options);
    ASSERT_TRUE(session.wait_for("Source file format"));
    session.type("AW");
    ASSERT_TRUE(session.wait_for("Name of Source file"));
    session.type("IN.TXT\r");
    ASSERT_TRUE(session.wait_for("Name of target file"));
    session.type("OUT.TXT\r");
    ASSERT_TRUE(session.wait_for("Abort, Retry, Fail?"));
    ASSERT_TRUE(file_exists(drive / "OUT.TXT")) << "a part of the target is written";
    kill(session.pid, SIGHUP);
    EXPECT_EQ(session.wait_exit(), 128 + SIGHUP);
    EXPECT_FALSE(file_exists(drive / "OUT.TXT"));
}

// The alternate screen is left (rmcup) and the cursor shown again.
bool leaves_the_alternate_screen(const std::string& output) {
    return output.find("\x1b[?1049l") != std::string::npos;
}

TEST(KonvaFaults, EverySignalThatEndsItGivesTheUsersScreenBack) {
    for (int signal_number : test_support::signals_that_end_a_process()) {
        // Ignored: the write that meets them fails instead.
        if (signal_number == SIGPIPE || signal_number == SIGXFSZ) continue;
        SCOPED_TRACE(strsignal(signal_number));
        TempDir drive;
        auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                                  pty_options(drive, "", true));
        ASSERT_TRUE(session.wait_for("Source file format"));
        size_t shown = session.output.size();
        kill(session.pid, signal_number);
        EXPECT_EQ(session.wait_exit(), 128 + signal_number);
        EXPECT_TRUE(leaves_the_alternate_screen(session.output.substr(shown)));
    }
}

}  // namespace
}  // namespace konva::testing
