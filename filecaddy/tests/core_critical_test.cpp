// The critical-error restart as a user meets it: a drive whose medium goes
// away while the program runs, a drive missing from the start, and no file
// left open however often it happens.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

const std::string kNotReady = "Drive Has No DISKETTE or Drive Close Is Not Closed.";

int open_descriptors(int pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

// The drive's host directory, renamed away and back: the diskette door.
struct Door {
    TempDir parent;
    std::string drive = parent / "disk";
    std::string away = parent / "away";
    Door() {
        mkdir(drive.c_str(), 0755);
        make_file(parent, "disk/A.TXT", 10);
    }
    void open() { ASSERT_EQ(std::rename(drive.c_str(), away.c_str()), 0); }
    void close() { ASSERT_EQ(std::rename(away.c_str(), drive.c_str()), 0); }
};

// Reads the screen until it shows `errors` messages in all, each followed
// by the pointer line again.
bool wait_for_errors(test_support::PtySession& pty, int errors) {
    for (int wait = 0; wait < 200; ++wait) {
        size_t last = pty.output.rfind(kNotReady);
        if (count_of(pty.output, kNotReady) == errors &&
            pty.output.find("S  : ", last) != std::string::npos) {
            return true;
        }
        pty.wait_for("\x01", 50);  // never shown: reads what comes
    }
    return false;
}

test_support::PtySession start(const Door& door) {
    test_support::PtyOptions options;
    options.environment = {{"DOSDRIVE_A", door.drive}, {"TZ", "UTC"}};
    options.working_directory = "/";
    return test_support::start_in_pty(test_support::program_path("filecaddy"), options);
}

// With the door open, ? (whose list header asks the drive for its free
// space) is cut off with the message and a bell; the pointer line follows
// and the loop goes on; with the door closed ? works again.
TEST(CriticalError, OpenDoorShowsTheMessageAndTheLoopGoesOn) {
    Door door;
    test_support::PtySession pty = start(door);
    ASSERT_TRUE(pty.wait_for("S  : "));
    door.open();
    pty.output.clear();
    pty.type("?");
    ASSERT_TRUE(pty.wait_for("S  : "));
    std::string after_error = lines(pty.output);
    size_t message = after_error.find("\n\n" + kNotReady + "\a\n\n\n1    A:A.TXT ");
    EXPECT_NE(message, std::string::npos) << after_error;
    EXPECT_EQ(after_error.find("Current Dir"), std::string::npos);
    door.close();
    pty.output.clear();
    pty.type("?");
    ASSERT_TRUE(pty.wait_for("S  : "));
    EXPECT_NE(pty.output.find("Current Dir: A:\\"), std::string::npos);
    EXPECT_EQ(pty.output.find(kNotReady), std::string::npos);
    pty.type("X");
    EXPECT_EQ(pty.wait_exit(), 1);
}

TEST(CriticalError, TwoHundredErrorsLeaveNoFileOpen) {
    Door door;
    test_support::PtySession pty = start(door);
    ASSERT_TRUE(pty.wait_for("S  : "));
    int before = open_descriptors(pty.pid);
    ASSERT_GT(before, 0);
    door.open();
    pty.output.clear();
    for (int errors = 10; errors <= 200; errors += 10) {
        pty.type(std::string(10, '?'));
        ASSERT_TRUE(wait_for_errors(pty, errors)) << errors;
    }
    EXPECT_EQ(count_of(pty.output, kNotReady), 200);
    EXPECT_EQ(open_descriptors(pty.pid), before);
    door.close();
    pty.type("X");
    EXPECT_EQ(pty.wait_exit(), 1);
}

// A copy onto a write-protected drive is abandoned with its message; the
// files it had open are closed and nothing is written.
TEST(CriticalError, CopyOntoAWriteProtectedDrive) {
    TempDir a;
    TempDir b;
    make_file(a, "F.TXT", 6);
    RunResult result = run("CB:\rX", {{"DOSDRIVE_A", a.path()}, {"DOSDRIVE_B", b.path() + ",ro"}});
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    EXPECT_NE(
        output.find("\n\nDisk Is WRITE Protected -- Remove Protective Tab and Try Again.\a\n\n"
                    "\n1    A:F.TXT "),
        std::string::npos)
        << output;
    EXPECT_FALSE(test_support::file_exists(b / "F.TXT"));
}

// The door of the target drive open during a copy: the copy is abandoned
// and its files closed; once the door is closed the same copy works.
TEST(CriticalError, CopyWithTheDoorOpenWorksOnceItIsClosed) {
    TempDir a;
    make_file(a, "F.TXT", 6);
    Door door;
    test_support::PtyOptions options;
    options.environment = {{"DOSDRIVE_A", a.path()}, {"DOSDRIVE_B", door.drive}, {"TZ", "UTC"}};
    options.working_directory = "/";
    test_support::PtySession pty =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(pty.wait_for("S  : "));
    int before = open_descriptors(pty.pid);
    door.open();
    pty.output.clear();
    pty.type("CB:\r");
    ASSERT_TRUE(wait_for_errors(pty, 1)) << pty.output;
    EXPECT_EQ(open_descriptors(pty.pid), before);
    door.close();
    pty.output.clear();
    pty.type("CB:\r");
    ASSERT_TRUE(pty.wait_for("S  : "));
    pty.type("X");
    EXPECT_EQ(pty.wait_exit(), 1);
    EXPECT_EQ(test_support::read_file(door.drive + "/F.TXT"), std::string(6, 'x'));
    EXPECT_EQ(count_of(pty.output, kNotReady), 0);
}

// A drive that is missing from the start: the first read is cut off, the
// message comes before the first pointer line, and the keys of the second
// table still work.
TEST(CriticalError, DriveMissingAtStart) {
    TempDir parent;
    RunResult result = run("MX", {{"DOSDRIVE_A", parent / "nothing"}});
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    EXPECT_NE(output.find("\n\n" + kNotReady + "\a\n\n\nNo Files.M MODE = MULTI-FILE\nNo Files."),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace filecaddy_test

namespace filecaddy_test {
namespace {

// Argument 1 names a drive whose medium is missing: the program's own
// message answers it (never DOS's question), and it starts where it was.
TEST(CriticalError, StartDriveNotReady) {
    TempDir a;
    make_file(a, "F.TXT", 2);
    TempDir parent;
    RunResult result =
        run("MX", {{"DOSDRIVE_A", a.path()}, {"DOSDRIVE_B", parent / "nothing"}}, {"b:\\work"});
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    EXPECT_EQ(output.find("Abort, Retry"), std::string::npos);
    EXPECT_NE(output.find("Current Dir: A:\\\n"), std::string::npos);
    EXPECT_NE(output.find("\n\n" + kNotReady + "\a\n\n\n1    A:F.TXT "), std::string::npos)
        << output;
}

}  // namespace
}  // namespace filecaddy_test

namespace filecaddy_test {
namespace {

// A printer that is not ready during P gives the printer's message; the
// printing state ends with it, so a drive that is not ready afterwards gives
// the diskette message again.
TEST(CriticalError, PrinterNotReadyThenDriveNotReady) {
    Door door;
    test_support::PtyOptions options;
    options.environment = {
        {"DOSDRIVE_A", door.drive}, {"DOSPRN", door.parent / "no/such/printer"}, {"TZ", "UTC"}};
    options.working_directory = "/";
    test_support::PtySession pty =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(pty.wait_for("S  : "));
    pty.output.clear();
    pty.type("P");
    ASSERT_TRUE(pty.wait_for("(Y/N)? "));
    pty.type("N");
    ASSERT_TRUE(pty.wait_for("S  : "));
    EXPECT_NE(lines(pty.output).find("\n\nPrinter NOT Ready.\a\n\n\n1    A:A.TXT"),
              std::string::npos)
        << pty.output;
    door.open();
    pty.output.clear();
    pty.type("?");
    ASSERT_TRUE(wait_for_errors(pty, 1)) << pty.output;
    EXPECT_EQ(pty.output.find("Printer NOT Ready."), std::string::npos);
    door.close();
    pty.type("X");
    EXPECT_EQ(pty.wait_exit(), 1);
}

}  // namespace
}  // namespace filecaddy_test
