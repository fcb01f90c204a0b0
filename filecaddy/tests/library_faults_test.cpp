// library_faults_test.cpp -- what library mode leaves behind when the disk
// fills, a read fails, a diskette door opens in the middle of a command, or
// the library cannot be changed at all: nothing lost, nothing half written
// that looks whole, and the library open as the user last saw it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "filecaddy/tests/library_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

const std::string kNotReady = "Drive Has No DISKETTE or Drive Close Is Not Closed.";

// Runs the real program over temporary drives: C: holds the library under test, B: is where
// members come from or go to. A test builds A.LBR with write_library, sends one string of keys,
// then checks both the screen and the bytes left on disk, since a correct message alone doesn't
// show that the library survived.
class LibraryFaults : public ::testing::Test {
  protected:
    std::string run(const std::string& keys, std::map<std::string, std::string> environment = {}) {
        // insert leaves a key that is already in the map, so a test that passes its own
        // DOSDRIVE_C, with a size or ",ro" after the path, replaces the plain drive. Assigning
        // here would silently drop the planned fault.
        environment.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        // =O opens the library before the test's keys. The X added here leaves library mode, and
        // run_to_exit adds the one that ends the program, so keys must finish back at the member
        // prompt and not inside a question.
        return run_to_exit("=O" + keys + "X", environment);
    }

    TempDir c_;
    TempDir b_;
};

// One command stores two files and the disk fills in the second. The first must stay fully usable,
// while the second keeps a directory entry marked bad, so that the space it took can be recovered
// later.
TEST_F(LibraryFaults, AFullDiskDuringAddMakesTheMemberBad) {
    write_library(c_ / "A.LBR", 2, {{0x00, "KEEP.TXT", "keep"}});
    write_file(b_ / "A1.TXT", std::string(1000, 'a'));
    write_file(b_ / "Z9.DAT", std::string(60000, 'z'));
    const std::string shown = run("AB:\rT*.*\r\x1b\\S", {{"DOSDRIVE_C", c_.path() + ",size=32K"}});
    EXPECT_NE(shown.find(alert("Disk Full.") +
                         alert("Marking Unfinsihed File As Bad. You Will Have To Reorganize To "
                               "Recover\n Wasted Space.")),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\nZ9.DAT       Is Bad."), std::string::npos);
    EXPECT_NE(shown.find("Bad Members:   1"), std::string::npos);
    // A1.TXT was stored before: the directory holds it.
    const Library lib = read_library(c_ / "A.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    const Entry a1 = lib.member(fcb("A1.TXT"));
    // Members are stored in whole 128-byte sectors: 1000 bytes become 8 sectors, 1024 bytes, and
    // the stored CRC covers the padding too.
    EXPECT_EQ(lib.data(a1), padded(std::string(1000, 'a')));
    EXPECT_EQ(a1.stored_crc(), crc_of(lib.data(a1)));
    // Entry 0 is the directory itself, 1 is KEEP.TXT and 2 is A1.TXT, so the unfinished Z9.DAT is
    // entry 3. 0xFD is the status of a bad member.
    EXPECT_EQ(lib.entries[3].status, 0xFD);
    EXPECT_EQ(lib.entries[3].name, fcb("Z9.DAT"));
    EXPECT_EQ(lib.data(lib.member(fcb("KEEP.TXT"))), padded("keep"));
}

TEST_F(LibraryFaults, AFullDiskWhileReplacingAMemberKeepsTheOldOne) {
    write_library(c_ / "A.LBR", 1, {{0x00, "Z9.DAT", "the old one"}});
    const std::string before = read_file(c_ / "A.LBR");
    write_file(b_ / "Z9.DAT", std::string(60000, 'z'));
    const std::string shown = run("AB:\rT*.*\r\x1bY\\", {{"DOSDRIVE_C", c_.path() + ",size=32K"}});
    EXPECT_NE(shown.find(alert("Disk Full.") + alert("Z9.DAT Kept As It Was.")), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Does Not Have Any Bad Members."), std::string::npos);
    // Comparing the whole file also catches leftover sectors at the end, which a check of the
    // member's data would miss.
    EXPECT_TRUE(read_file(c_ / "A.LBR") == before) << "the unfinished copy is cut off again";
}

TEST_F(LibraryFaults, AFullDiskDuringExtractLeavesNoPartialFile) {
    write_library(c_ / "A.LBR", 1,
                  {{0x00, "SMALL.TXT", "fits"}, {0x00, "BIG.DAT", std::string(50000, 'b')}});
    // With M and U the extraction takes both untagged members in turn. SMALL.TXT needs 128 bytes
    // of the 20480 and arrives whole; BIG.DAT, 50048 bytes once padded, runs out part-way and must
    // be removed without touching the file before it.
    const std::string shown = run("MEB:\\\rU", {{"DOSDRIVE_B", b_.path() + ",size=20K"}});
    EXPECT_NE(shown.find(alert("Disk Full. Aborting Extraction.")), std::string::npos) << shown;
    EXPECT_EQ(read_file(b_ / "SMALL.TXT"), padded("fits"));
    EXPECT_FALSE(file_exists(b_ / "BIG.DAT"));
}

// E over an existing file on a drive that fills: the old file stays as it
// was.  A drive without room for the old file and the new one together is
// full, though the new one alone would fit: the user may delete the old
// file first.
TEST_F(LibraryFaults, AFullDiskDuringExtractKeepsTheFileItWasToReplace) {
    write_library(c_ / "A.LBR", 1,
                  {{0x00, "BIG.DAT", std::string(5000, 'n')}, {0x00, "SMALL.TXT", "new"}});
    write_file(b_ / "BIG.DAT", std::string(5000, 'o'));
    write_file(b_ / "SMALL.TXT", "old");
    chmod((b_ / "BIG.DAT").c_str(), 0640);
    const std::string shown = run("MEB:\\\rU", {{"DOSDRIVE_B", b_.path() + ",size=8K"}});
    EXPECT_NE(shown.find(alert("Disk Full. Aborting Extraction.")), std::string::npos) << shown;
    EXPECT_EQ(read_file(b_ / "BIG.DAT"), std::string(5000, 'o'));
    EXPECT_EQ(read_file(b_ / "SMALL.TXT"), "old") << "the walk stopped";
    EXPECT_EQ(names_in(b_.path()), (std::vector<std::string>{"BIG.DAT", "SMALL.TXT"}));
    struct stat st;
    ASSERT_EQ(stat((b_ / "BIG.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Where there is room, the member takes the file's place.
    run("MEB:\\\rU");
    EXPECT_EQ(read_file(b_ / "BIG.DAT"), padded(std::string(5000, 'n')));
    EXPECT_EQ(read_file(b_ / "SMALL.TXT"), padded("new"));
    ASSERT_EQ(stat((b_ / "BIG.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(LibraryFaults, AReadFaultDuringExtractLeavesNoPartialFile) {
    write_library(c_ / "A.LBR", 1, {{0x00, "BIG.DAT", std::string(50000, 'b')}});
    // Reads 1 and 2 are the directory's; read 4 is the member's second block.
    const std::string shown = run("EB:\\\rS", {{"DOSFAULT", "read:4:eio"}});
    EXPECT_NE(shown.find(alert("Diskette I/O error. Check Disk And Try Again.") +
                         "\n1     BIG.DAT        ( 50048)  [ACTIVE ] S  : S"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(file_exists(b_ / "BIG.DAT"));
    EXPECT_NE(shown.find("Library: C:\\A.LBR\n"), std::string::npos) << "still open";
}

TEST_F(LibraryFaults, AFullDiskDuringReorganizeKeepsTheOldLibrary) {
    write_library(c_ / "A.LBR", 1,
                  {{0xFE, "OLD.TXT", "old"}, {0x00, "BIG.DAT", std::string(50000, 'b')}});
    const std::string original = read_file(c_ / "A.LBR");
    TempDir tiny, small;
    // The reorganization is tried twice in one session. Drive D: with 100 bytes can't hold even a
    // one-sector directory of 128 bytes; E: with 20480 bytes fails inside BIG.DAT. The second try
    // also shows that the first left the old library open and usable.
    const std::string shown = run(
        "R5\rD:\\\rR5\rE:\\\rS",
        {{"DOSDRIVE_D", tiny.path() + ",size=100"}, {"DOSDRIVE_E", small.path() + ",size=20K"}});
    EXPECT_NE(shown.find(alert("Disk Full. Abandoning Reorganization.")), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(alert("Disk full -- Closing And Deleting Temporary Library.")),
              std::string::npos);
    EXPECT_EQ(shown.find("Reorganization Completed."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tiny.path()));
    EXPECT_TRUE(std::filesystem::is_empty(small.path()));
    EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
    // A one-sector directory has four entries of 32 bytes. The first describes the directory,
    // which leaves 3 slots: OLD.TXT and BIG.DAT hold two and one is free. OLD.TXT still counted as
    // deleted shows that nothing was compacted.
    EXPECT_NE(shown.find("Library: C:\\A.LBR\nTotal Slots:   3  Free Slots:   1  Deleted "
                         "Members:   1"),
              std::string::npos);
}

// A read fault on entry 0 (read 1) or on the rest of the directory (read
// 2): the library is not open, and nothing writes a directory that was not
// read back over the file.
TEST_F(LibraryFaults, ALibraryWhoseDirectoryCannotBeReadIsNotOpened) {
    write_library(c_ / "A.LBR", 2, {{0x00, "A.TXT", "alpha"}});
    const std::string original = read_file(c_ / "A.LBR");
    write_file(b_ / "NEW.TXT", "new");
    for (const char* fault : {"read:1:eio", "read:2:eio"}) {
        SCOPED_TRACE(fault);
        const std::string shown = run("SC", {{"DOSFAULT", fault}});
        EXPECT_NE(shown.find(alert("Diskette I/O error. Check Disk And Try Again.")),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(alert("No Library Open!")), std::string::npos);
        EXPECT_EQ(shown.find("Total Slots"), std::string::npos);
        EXPECT_EQ(shown.find("Closed."), std::string::npos);
        EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
        const RunResult front =
            filecaddy_with({"--lbr", "add", c_ / "A.LBR", b_ / "NEW.TXT"}, {{"DOSFAULT", fault}});
        EXPECT_EQ(front.exit_code, 1);
        EXPECT_NE(front.errors.find("A.LBR: cannot be read"), std::string::npos) << front.errors;
        EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
    }
}

TEST_F(LibraryFaults, AWriteProtectedLibraryOpensForReadingOnly) {
    std::vector<Slot> slots = {{0x00, "A.TXT", "alpha\n"},
                               {0xFE, "B.TXT", "bravo"},
                               {0x00, "BAD.TXT", "b", false, true, 50}};
    write_library(c_ / "A.LBR", 1, slots);
    const std::string original = read_file(c_ / "A.LBR");
    // The modification time is kept because equal contents wouldn't reveal a library rewritten
    // with the same bytes.
    struct stat before;
    ASSERT_EQ(stat((c_ / "A.LBR").c_str(), &before), 0);
    // The key string is split after \x1b because a hex escape takes in every hex digit that
    // follows, and the E and B of the next command would become part of it.
    const std::string shown =
        run("V\x1b"
            "EB:\\\rADYR"
            " Y+MD",
            {{"DOSDRIVE_C", c_.path() + ",ro"}});
    EXPECT_NE(shown.find("Opened For Reading Only."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("WRITE Protected"), std::string::npos) << shown;
    EXPECT_NE(shown.find("alpha\n"), std::string::npos) << "viewed";
    EXPECT_EQ(read_file(b_ / "A.TXT"), padded("alpha\n")) << "extracted";
    // A refused command asks nothing, so the next key is a command again: A, D, Y and R on the
    // first member, then Y and D after the move, make six refusals. Viewing, extracting, moving
    // and tagging are still allowed.
    EXPECT_EQ(count_of(shown, alert("C:\\A.LBR Is Read-Only. It Cannot Be Changed.")), 6) << shown;
    EXPECT_EQ(shown.find("Deleting"), std::string::npos);
    EXPECT_EQ(shown.find("Undeleting"), std::string::npos);
    EXPECT_NE(shown.find("C:\\A.LBR Closed."), std::string::npos);
    EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
    struct stat after;
    ASSERT_EQ(stat((c_ / "A.LBR").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A library file the user may not change (another user's, not writable):
// run as an unprivileged user, it opens for reading only too.
TEST_F(LibraryFaults, AnotherUsersLibraryOpensForReadingOnly) {
    if (geteuid() != 0 || !file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root";
    write_library(c_ / "A.LBR", 1, {{0x00, "A.TXT", "alpha"}});
    chmod(c_.path().c_str(), 0755);
    chmod((c_ / "A.LBR").c_str(), 0644);
    const std::string original = read_file(c_ / "A.LBR");
    RunOptions options;
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                         test_support::program_path("filecaddy"), "C:\\"};
    // The other user cannot open the faked clock's shared state, which
    // belongs to the user running the suite; this test needs no date.
    options.environment = {{"DOSDRIVE_C", c_.path()}, {"TZ", "UTC"}, {"LD_PRELOAD", ""}};
    options.working_directory = "/";
    const RunResult result = test_support::run_piped("/usr/bin/setpriv", "=ODXX", options);
    const std::string shown = screen_of(result);
    EXPECT_EQ(result.exit_code, 1) << shown;
    EXPECT_NE(shown.find("Opened For Reading Only."), std::string::npos) << shown;
    EXPECT_NE(shown.find(alert("C:\\A.LBR Is Read-Only. It Cannot Be Changed.")), std::string::npos)
        << shown << result.errors;
    EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
}

// A drive's host directory renamed away and back: the diskette door.
struct Door {
    TempDir parent;
    std::string drive = parent / "disk";
    std::string away = parent / "away";
    Door() { mkdir(drive.c_str(), 0755); }
    // A failed ASSERT returns from this function only; the calling test goes on.
    void open() { ASSERT_EQ(std::rename(drive.c_str(), away.c_str()), 0); }
    void close() { ASSERT_EQ(std::rename(away.c_str(), drive.c_str()), 0); }
};

class DoorInLibraryMode : public ::testing::Test {
  protected:
    // A terminal session is needed here, not a prepared string of keys: the door has to open while
    // the program waits at a known question.
    test_support::PtySession start() {
        test_support::PtyOptions options;
        options.arguments = {"C:\\"};
        options.environment = {
            {"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_A", door_.drive}, {"TZ", "UTC"}};
        options.working_directory = "/";
        return test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    }
    // After the message, the member line of the open library comes back.
    void expect_library_back(test_support::PtySession& pty, const std::string& member_line) {
        ASSERT_TRUE(pty.wait_for(kNotReady)) << pty.output;
        ASSERT_TRUE(pty.wait_for(member_line)) << pty.output;
        // Dropping the earlier output makes sure the library name found next is the answer to this
        // S, not text left from before the fault.
        pty.output.clear();
        pty.type("S");
        EXPECT_TRUE(pty.wait_for("Library: C:\\A.LBR")) << pty.output;
    }
    // Waiting for the exit also guarantees that the program has finished with its files before a
    // test reads them. 1 is the exit code of a normal end.
    void leave(test_support::PtySession& pty) {
        pty.type("XX");
        EXPECT_EQ(pty.wait_exit(), 1) << pty.output;
    }

    TempDir c_;
    Door door_;
};

TEST_F(DoorInLibraryMode, ExtractCutOffKeepsTheLibraryOpen) {
    write_library(c_ / "A.LBR", 1, {{0x00, "A.TXT", "alpha"}});
    test_support::PtySession pty = start();
    // Keys typed before the program has the terminal would be cooked.
    ASSERT_TRUE(pty.wait_for("S  : ")) << pty.output;
    pty.type("=O");
    ASSERT_TRUE(pty.wait_for("A.TXT")) << pty.output;
    pty.type("MEA:\\\r");
    ASSERT_TRUE(pty.wait_for("(T/U)? ")) << pty.output;
    // The destination was accepted with the door closed, so the fault strikes only when U starts
    // the extraction.
    door_.open();
    pty.type("U");
    expect_library_back(pty, "A.TXT          (   128)  [ACTIVE ] M  : ");
    // The door is closed before looking: with the directory away, the check for a partial file
    // would pass whatever the program had left.
    door_.close();
    EXPECT_FALSE(file_exists(door_.drive + "/A.TXT"));
    // The same session extracts again, which shows that the cut-off command left nothing behind
    // that blocks the next one.
    pty.type("EA:\\\rU");
    ASSERT_TRUE(pty.wait_for("Extracting --> A.TXT")) << pty.output;
    leave(pty);
    EXPECT_EQ(read_file(door_.drive + "/A.TXT"), padded("alpha"));
}

TEST_F(DoorInLibraryMode, AddCutOffKeepsWhatWasStored) {
    write_library(c_ / "A.LBR", 2, {{0x00, "B.TXT", "old b"}});
    write_file(door_.drive + "/A.TXT", "new a");
    write_file(door_.drive + "/B.TXT", "new b");
    write_file(door_.drive + "/C.TXT", "new c");
    test_support::PtySession pty = start();
    // Keys typed before the program has the terminal would be cooked.
    ASSERT_TRUE(pty.wait_for("S  : ")) << pty.output;
    pty.type("=OAA:\rT*.*\r\x1b");
    ASSERT_TRUE(pty.wait_for("B.TXT Already Exists. Overwrite It (Y/N)? ")) << pty.output;
    // The question about B.TXT comes after A.TXT has been stored. N then skips B.TXT, and the
    // missing drive is met at C.TXT.
    door_.open();
    pty.type("N");
    expect_library_back(pty, "B.TXT          (   128)  [ACTIVE ] S  : ");
    door_.close();
    leave(pty);
    // A.TXT was stored before the door opened; C.TXT could not be read.
    const Library lib = read_library(c_ / "A.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.data(lib.member(fcb("A.TXT"))), padded("new a"));
    EXPECT_EQ(lib.data(lib.member(fcb("B.TXT"))), padded("old b"));
    // Looking up a name the library doesn't hold gives an entry of length 0, so this says that
    // C.TXT left no member with data; the count of two active members confirms it.
    EXPECT_EQ(lib.member(fcb("C.TXT")).length, 0);
    EXPECT_EQ(lib.active().size(), 2u);
}

TEST_F(DoorInLibraryMode, ReorganizeCutOffLeavesTheOldLibrary) {
    write_library(c_ / "A.LBR", 1, {{0xFE, "OLD.TXT", "old"}, {0x00, "A.TXT", "alpha"}});
    const std::string original = read_file(c_ / "A.LBR");
    test_support::PtySession pty = start();
    // Keys typed before the program has the terminal would be cooked.
    ASSERT_TRUE(pty.wait_for("S  : ")) << pty.output;
    pty.type("=OR3\r");
    ASSERT_TRUE(pty.wait_for("DRIVE\\DIR: ")) << pty.output;
    // The door opens before the destination is typed, so the new library can't be created there.
    // The deleted OLD.TXT back on the member line shows that the old directory is still in use.
    door_.open();
    pty.type("A:\\\r");
    expect_library_back(pty, "OLD.TXT        (   128)  [DELETED] S  : ");
    door_.close();
    leave(pty);
    EXPECT_TRUE(std::filesystem::is_empty(door_.drive));
    EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
}

}  // namespace
}  // namespace filecaddy_test
