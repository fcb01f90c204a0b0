// stale_entry_terminal_test.cpp -- D, R and Y in a real pseudo-terminal when
// another program changes the directory between the listing and the
// command: a name in the list still means the file it meant, a file made in
// the place of a listed one is never touched, and a critical error half-way
// through D leaves no deleted file in the list.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Each test lets the program list a directory, changes that directory behind its back, then sends
// a command that acts on the stale list. Checks cover both the screen and the files left on disk.
// Most go through one helper that fixes the order of listing, change and keys; the critical-error
// test drives its own session, since it has to step in between two questions of one command.
const char kRereading[] = "You Have Changed Diskettes.. Re-Reading Directory..";

test_support::PtyOptions options_for(const TempDir& c) {
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c.path()}, {"TZ", "UTC"}};
    return options;
}

// Starts FILECADDY on `c`, types `setup` and waits for `ready`, lets
// `change` act on the directory, types `keys`, waits for `expected`, leaves.
std::string run_with_change(const TempDir& c, const std::string& setup, const std::string& ready,
                            const std::function<void()>& change, const std::string& keys,
                            const std::string& expected) {
    auto session =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options_for(c));
    // These are EXPECT checks because ASSERT needs a function returning void; after a failed wait
    // the run still carries on to X and the exit.
    EXPECT_TRUE(session.wait_for("Number Of Files:")) << session.output;
    session.type(setup);
    EXPECT_TRUE(session.wait_for(ready)) << session.output;
    // The change has to fall after `ready` is on screen and before `keys` are typed; earlier, the
    // program would list the new state and nothing would be stale.
    change();
    session.type(keys);
    EXPECT_TRUE(session.wait_for(expected)) << session.output;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1) << session.output;
    return session.output;
}

std::string stored_attributes(const std::string& path) {
    char text[16] = {};
    // A missing attribute makes getxattr return -1, which gives the same empty string as an empty
    // value. So does a value over 15 bytes, since the call then fails.
    ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
}

TEST(StaleEntry, AFileMadeInThePlaceOfAListedOneIsNotTouched) {
    struct Change {
        const char* how;
        std::function<void(const TempDir&)> act;
    } changes[] = {
        {"replaced",
         [](const TempDir& c) {
             write_file(c / "new.tmp", "theirs");
             std::rename((c / "new.tmp").c_str(), (c / "FOO.TXT").c_str());
         }},
        {"deleted and created again",
         [](const TempDir& c) {
             unlink((c / "FOO.TXT").c_str());
             write_file(c / "FOO.TXT", "theirs");
         }},
    };
    struct Command {
        const char* keys;
        const char* asked;  // the command's question, answered by `keys`
    } commands[] = {
        {"DY", "(Y/N)? "},
        {"RNEW.TXT\r", "(filename.ext): "},
        {"YRH\r", "(A,H,R,S): "},
    };
    for (const Change& change : changes) {
        for (const Command& command : commands) {
            // A fresh directory for each of the six combinations keeps one command's effects out
            // of the next run.
            TempDir c;
            write_file(c / "FOO.TXT", "mine");
            const std::string shown = run_with_change(
                c, "", "FOO.TXT", [&] { change.act(c); }, command.keys, kRereading);
            // Seeing the question proves the command got as far as taking its answer, so the
            // untouched file is not due to ignored keys.
            EXPECT_NE(shown.find(command.asked), std::string::npos) << change.how << command.keys;
            // The content check catches a delete, the NEW.TXT check a rename, and the attribute
            // check a change made by Y.
            EXPECT_EQ(read_file(c / "FOO.TXT"), "theirs") << change.how << command.keys;
            EXPECT_FALSE(file_exists(c / "NEW.TXT")) << change.how << command.keys;
            EXPECT_EQ(stored_attributes(c / "FOO.TXT"), "") << change.how << command.keys;
        }
    }
}

TEST(StaleEntry, AMultiFileDeleteStopsAtTheFirstChangedFile) {
    TempDir c;
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        write_file(c / name, "x");
    run_with_change(
        c, "M+++", "(Tag file=      3)",
        [&] {
            write_file(c / "new.tmp", "theirs");
            std::rename((c / "new.tmp").c_str(), (c / "B.TXT").c_str());
        },
        "DTN", kRereading);
    // A.TXT was unchanged and goes first; B.TXT stops the run, so C.TXT survives although it was
    // tagged and unchanged too.
    EXPECT_FALSE(file_exists(c / "A.TXT"));
    EXPECT_EQ(read_file(c / "B.TXT"), "theirs");
    EXPECT_TRUE(file_exists(c / "C.TXT"));
}

TEST(StaleEntry, ANewcomerDoesNotTakeTheAliasTheListShows) {
    TempDir c;
    write_file(c / "longname b.txt", "b");
    // The newcomer's name sorts before the listed one. If aliases were dealt out again in name
    // order, LONGNA~1.TXT would now mean "longname a.txt", and DY would delete the wrong file.
    run_with_change(
        c, "", "C:LONGNA~1.TXT", [&] { write_file(c / "longname a.txt", "a"); }, "DY", "No Files.");
    EXPECT_FALSE(file_exists(c / "longname b.txt"));
    EXPECT_EQ(read_file(c / "longname a.txt"), "a");
}

TEST(StaleEntry, ACriticalErrorHalfWayLeavesNoDeletedFileListed) {
    TempDir c;
    // The drive is a subdirectory so that it can be renamed away and back as a whole inside the
    // temporary directory.
    const std::string drive = c.path() + "/drive";
    mkdir(drive.c_str(), 0755);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        write_file(drive + "/" + name, "x");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", drive}};
    auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(session.wait_for("Number Of Files: 3")) << session.output;
    session.type("MDUY");
    ASSERT_TRUE(session.wait_for("Delete A.TXT (Y/N)? ")) << session.output;
    session.type("Y");
    // The question about B.TXT shows that A.TXT has been dealt with, so the drive disappears
    // exactly between the two deletes.
    ASSERT_TRUE(session.wait_for("Delete B.TXT (Y/N)? ")) << session.output;
    // The door opens before B goes.
    std::rename(drive.c_str(), (c.path() + "/away").c_str());
    session.type("Y");
    EXPECT_TRUE(session.wait_for("Drive Has No DISKETTE or Drive Close Is Not Closed."))
        << session.output;
    // The drive comes back only after the error is on screen; the list that follows must then drop
    // A.TXT and keep B.TXT, whose delete failed.
    std::rename((c.path() + "/away").c_str(), drive.c_str());
    // The list shows B.TXT where A.TXT was; A.TXT is gone from it.
    EXPECT_TRUE(session.wait_for("1    C:B.TXT ")) << session.output;
    session.type("\r");
    EXPECT_TRUE(session.wait_for("2    C:C.TXT ")) << session.output;
    session.type("?");
    EXPECT_TRUE(session.wait_for("Number Of Files: 2")) << session.output;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_FALSE(file_exists(drive + "/A.TXT"));
    EXPECT_TRUE(file_exists(drive + "/B.TXT"));
    // A.TXT was rightly listed before the error, so the search for it starts at the error message.
    const size_t restart = session.output.find("Drive Has No DISKETTE");
    EXPECT_EQ(session.output.find("C:A.TXT", restart), std::string::npos) << session.output;
}

}  // namespace
