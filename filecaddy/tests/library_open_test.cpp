// library_open_test.cpp -- making, opening and closing libraries in library
// mode through the real program: the directory sizes, the bytes on disk
// (read back with the test's own reader), the libraries of the era, and the
// refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "filecaddy/tests/library_support.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

// Each test lays out host directories that stand in for DOS drives, feeds the real program one
// string of keystrokes, and then compares both the captured screen text and the bytes left on
// disk. Tests that need one pair of drives go through run(), which adds the keys for entering and
// leaving library mode. Tests whose cases must not see each other's files make a fresh TempDir and
// call run_to_exit themselves. Within one test the fixture's drives persist, so a second run()
// finds what the first one left.
class LibraryFiles : public ::testing::Test {
  protected:
    // Runs FILECADDY in C:\, enters library mode, types `keys`, leaves
    // library mode and the program.
    std::string run(const std::string& keys, std::map<std::string, std::string> drives = {}) {
        // insert keeps a key that is already in the map, so a caller that passes its own
        // DOSDRIVE_C or DOSDRIVE_B overrides the fixture's directory.
        drives.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        return run_to_exit("=" + keys + "X", drives);
    }

    // GoogleTest builds a new fixture object for each test, so libraries written to these drives
    // do not carry over from one test to the next.
    TempDir c_;
    TempDir b_;
};

// The directory is made of 128-byte records with four 32-byte entries each, and entry 0 describes
// the directory itself. The slots asked for plus that one are rounded up to whole records, so the
// usable total is records * 4 - 1.
TEST_F(LibraryFiles, MadeLibrariesHaveTheDirectoryTheSlotCountGives) {
    struct Case {
        const char* slots;
        int records;
        int total_slots;
    };
    // Asking for 4 needs 5 entries, which round up to 8: 2 records and 7 slots. "+12" shows that a
    // plus sign is accepted: 13 entries become 16, so 15 slots. 256 would need 257 entries, but
    // the directory stops at 64 records, so it gives the same 255 slots as asking for 255.
    const Case cases[] = {{"1", 1, 3},  {"3", 1, 3},    {"4", 2, 7},      {"7", 2, 7},
                          {"8", 3, 11}, {"+12", 4, 15}, {"255", 64, 255}, {"256", 64, 255}};
    for (const Case& c : cases) {
        // A new drive for each case keeps TEST.LBR from existing beforehand. Otherwise the
        // question about writing over it would swallow the slot count.
        TempDir c_drive;
        const std::string shown = run_to_exit(std::string("=.TEST.LBR\r") + c.slots + "\rSX",
                                              {{"DOSDRIVE_C", c_drive.path()}});
        const Library made = read_library(c_drive / "TEST.LBR");
        // These two checks are ASSERTs because the lines below index into the entries and cut
        // pieces out of the bytes.
        ASSERT_EQ(made.bytes.size(), kRecord * c.records) << c.slots;
        ASSERT_EQ(made.entries.size(), size_t(c.records) * 4);
        const Entry& self = made.entries[0];
        EXPECT_EQ(self.status, 0x00);
        EXPECT_EQ(self.name, std::string(11, ' ')) << "entry 0 has blanks for its name";
        EXPECT_EQ(self.index, 0);
        EXPECT_EQ(self.length, c.records);
        EXPECT_TRUE(made.directory_crc_holds()) << c.slots;
        // An unused entry is 0xFF followed by 31 zero bytes. The slice starts at i * 32 + 1 to
        // step over the status byte, so entry 1 is checked from byte 33 to byte 63.
        for (size_t i = 1; i < made.entries.size(); ++i) {
            EXPECT_EQ(made.entries[i].status, 0xFF);
            EXPECT_EQ(made.bytes.substr(i * 32 + 1, 31), std::string(31, '\0'));
        }
        EXPECT_NE(shown.find("Create C:\\TEST.LBR With How Many Slots (1 - 256): "),
                  std::string::npos);
        // The count is right-aligned in three columns, so 7 is expected as "  7" and 15 as " 15".
        // Entry 0 is not part of the total.
        EXPECT_NE(shown.find("Library: C:\\TEST.LBR\nTotal Slots: " +
                             std::string(c.total_slots < 10    ? "  "
                                         : c.total_slots < 100 ? " "
                                                               : "") +
                             std::to_string(c.total_slots) + "  Free Slots: "),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("No Members In Library. "), std::string::npos);
        EXPECT_NE(shown.find("C:\\TEST.LBR Closed."), std::string::npos);
    }
}

// 0 and 257 sit just outside the accepted range of 1 to 256; the others are a negative number, a
// letter and a bare Enter. The S typed afterwards draws the "No Library Open!" alert, which proves
// that the failed attempt left nothing open.
TEST_F(LibraryFiles, ASlotCountOutOfRangeLeavesNoFileAndNoLibrary) {
    for (const char* typed : {"0", "257", "-1", "X", ""}) {
        TempDir c_drive;
        const std::string shown = run_to_exit(std::string("=.TEST.LBR\r") + typed + "\rSX",
                                              {{"DOSDRIVE_C", c_drive.path()}});
        EXPECT_NE(shown.find(alert("Illegal # Of Slots. Aborting.")), std::string::npos) << typed;
        EXPECT_NE(shown.find(alert("No Library Open!")), std::string::npos) << typed;
        // The whole drive must be empty, so a leftover temporary file would fail the test as well
        // as a half-made TEST.LBR.
        EXPECT_TRUE(std::filesystem::is_empty(c_drive.path())) << typed;
    }
}

// Made over an existing library, the old one is cut only once the new one
// is whole: a slot count that is no answer, or a drive without room for
// the new directory beside the old library, leaves the old one as it was.
TEST_F(LibraryFiles, MakingOverALibraryKeepsItUntilTheNewOneIsWhole) {
    // drive_options is appended to the host path in DOSDRIVE_C, which is how the last case limits
    // the size of the drive.
    struct Case {
        const char* keys;  // after the name and the Y
        const char* drive_options;
        const char* shown;
    };
    // In the last case 256 slots need a directory of 64 * 128 = 8192 bytes. That fits on a 12K
    // drive (12288 bytes) by itself, but not beside the old library, whose directory and member
    // take at least 256 + 5000 bytes. Escape has no Enter after it because it ends the prompt by
    // itself.
    const Case cases[] = {
        {"\r", "", "Illegal # Of Slots. Aborting."},
        {"0\r", "", "Illegal # Of Slots. Aborting."},
        {"\x1b", "", "Illegal # Of Slots. Aborting."},
        {"256\r", ",size=12K", "Error In Creating C:\\TEST.LBR Directory -- Disk Full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir drive;
        write_library(drive / "TEST.LBR", 2, {{0x00, "KEEP.TXT", std::string(5000, 'k')}});
        const std::string before = read_file(drive / "TEST.LBR");
        const std::string shown = run_to_exit(std::string("=.TEST.LBR\rY") + c.keys + "SX",
                                              {{"DOSDRIVE_C", drive.path() + c.drive_options}});
        EXPECT_NE(shown.find("Create C:\\TEST.LBR With How Many Slots (1 - 256): "),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(alert(c.shown)), std::string::npos) << shown;
        EXPECT_NE(shown.find(alert("No Library Open!")), std::string::npos);
        EXPECT_TRUE(read_file(drive / "TEST.LBR") == before);
        // TEST.LBR must be the only name on the drive, so a failed attempt also has to clear away
        // whatever it had begun to write.
        EXPECT_EQ(names_in(drive.path()), std::vector<std::string>{"TEST.LBR"});
    }
    // With room for both, the new library takes the old one's place.
    TempDir drive;
    write_library(drive / "TEST.LBR", 2, {{0x00, "KEEP.TXT", std::string(5000, 'k')}});
    run_to_exit("=.TEST.LBR\rY3\rX", {{"DOSDRIVE_C", drive.path()}});
    // Three slots fit in one record. A size of exactly 128 bytes shows that nothing of the old
    // 5000-byte member is left behind the new directory.
    EXPECT_EQ(read_library(drive / "TEST.LBR").bytes.size(), kRecord);
    EXPECT_EQ(names_in(drive.path()), std::vector<std::string>{"TEST.LBR"});
}

// Covers the drive and path part of a typed name as well as the refusals. A refusal must come
// before the slot question, so the test also checks that the question was not shown.
TEST_F(LibraryFiles, WhereANewLibraryGoesAndWhatIsRefused) {
    mkdir((c_ / "SUB").c_str(), 0755);
    mkdir((c_ / "OLD.LBR").c_str(), 0755);
    struct Case {
        const char* typed;
        // The first letter picks the fixture's drive and the rest is the path on it:
        // "c/SUB/IN.LBR" means SUB/IN.LBR below c_. A row has either a made path or an alert, and
        // the loop tells them apart by the null alert.
        const char* made;  // host path below the drive, empty when none
        const char* alert;
    };
    const Case cases[] = {
        {"B:TEST.LBR", "b/TEST.LBR", nullptr},
        {"TEST.LBR", "c/TEST.LBR", nullptr},
        {"SUB\\IN.LBR", "c/SUB/IN.LBR", nullptr},
        // Passes the name check; DOS refuses a second dot.
        {"TEST.LBR.OLD", "", "Cannot Create C:\\TEST.LBR.OLD."},
        {"TEST.LIB", "", "Library Name Must Have An '.LBR' Extension."},
        {"OLD.LBR", "",
         "C:\\OLD.LBR Is A Directory. You Cannot Write Over It. It Must First\nBe Removed."},
        {"NOSUCH\\A.LBR", "", "Cannot Create C:\\NOSUCH\\A.LBR."},
    };
    for (const Case& c : cases) {
        // Each case starts without TEST.LBR on either drive, because an existing one would bring
        // up the overwrite question and shift the keys that follow. remove just returns false when
        // there is nothing to delete.
        std::filesystem::remove(c_ / "TEST.LBR");
        std::filesystem::remove(b_ / "TEST.LBR");
        const std::string shown = run(std::string(".") + c.typed + "\r3\rC");
        if (c.alert != nullptr) {
            EXPECT_NE(shown.find(alert(c.alert)), std::string::npos) << c.typed << "\n" << shown;
            EXPECT_EQ(shown.find("With How Many Slots"), std::string::npos) << c.typed;
            continue;
        }
        const std::string host = std::string(c.made).substr(0, 1) == "b"
                                     ? b_ / std::string(c.made).substr(2)
                                     : c_ / std::string(c.made).substr(2);
        EXPECT_EQ(read_file(host).size(), kRecord) << c.typed << "\n" << shown;
    }
    // The refused name belonged to a directory, which must still be one and not have been replaced
    // by a library.
    EXPECT_TRUE(std::filesystem::is_directory(c_ / "OLD.LBR"));
}

// The question depends on the name being taken, not on the contents: the file here is plain text
// and no library. The second run uses the same drive, so it relies on N having left the file in
// place.
TEST_F(LibraryFiles, MakingOverAnExistingFileAsksFirst) {
    write_file(c_ / "TEST.LBR", "keep me");
    std::string shown = run(".TEST.LBR\rN");
    EXPECT_NE(shown.find("\n\n\aC:\\TEST.LBR Already Exists. Write OVER It (Y/N)? N"),
              std::string::npos)
        << shown;
    EXPECT_EQ(read_file(c_ / "TEST.LBR"), "keep me");
    shown = run(".TEST.LBR\rY3\rC");
    EXPECT_EQ(read_library(c_ / "TEST.LBR").bytes.size(), kRecord);
}

// Two kinds of damage are told apart. A directory length outside 1 to 64 records means the file is
// not taken for a library, while a file too short for its directory gets the "Messed Up" alert.
TEST_F(LibraryFiles, OpenRefusesWhatIsNoLibrary) {
    std::string no_length = make_library_bytes(1, {});
    // Byte 14 is the low byte of entry 0's length, counted in records. Its high byte is already 0,
    // so setting 0 or 65 here gives exactly those lengths, one on each side of the accepted range.
    no_length[14] = 0;  // a directory of no records
    std::string too_long = make_library_bytes(1, {});
    too_long[14] = 65;
    // Two directory records take 256 bytes, so cutting at 200 leaves entry 0 intact and readable
    // while the directory it promises is incomplete.
    const std::string short_directory = make_library_bytes(2, {}).substr(0, 200);
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"length 0", no_length, alert("C:\\A.LBR Is Not A Library Or Has A Bad Directory.")},
        {"length 65", too_long, alert("C:\\A.LBR Is Not A Library Or Has A Bad Directory.")},
        {"shorter than its directory", short_directory,
         alert("Library Directory Is Messed Up. Closing Library.") +
             alert("C:\\A.LBR Closed.\n\n")},
        {"shorter than one entry", "tiny",
         alert("Library Directory Is Messed Up. Closing Library.")},
    };
    for (const Case& c : cases) {
        write_file(c_ / "A.LBR", c.bytes);
        // O tries to open A.LBR, the only library on the drive. S then has to report that none is
        // open, so a refused library must not stay half open.
        const std::string shown = run("OS");
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << "\n" << shown;
        EXPECT_NE(shown.find(alert("No Library Open!")), std::string::npos) << c.name;
        // A refused library must come through byte for byte, which means that nothing is written
        // back to it on the way out.
        EXPECT_EQ(read_file(c_ / "A.LBR"), c.bytes) << c.name;
    }
}

// The first run has an empty drive, so O has nothing to list. In the second, the first O opens
// A.LBR and the keys after it draw three differently worded refusals. The name typed after the dot
// must not become a file.
TEST_F(LibraryFiles, OpenWithoutLibrariesOrWithOneOpen) {
    std::string shown = run("O");
    EXPECT_NE(shown.find(alert("There Are No Library Files. You Must Use 'L' Or '.'")),
              std::string::npos);
    write_library(c_ / "A.LBR", 1, {});
    shown = run("OO.B.LBR\rL");
    EXPECT_NE(shown.find(alert("You Already Have A Library File Open.")), std::string::npos);
    EXPECT_NE(shown.find(alert("You Must First Close Opened Library.")), std::string::npos);
    EXPECT_NE(shown.find(alert("You Must Close Library First.")), std::string::npos);
    EXPECT_FALSE(file_exists(c_ / "B.LBR"));
}

// The DOS attributes as the host keeps them ("" when none are kept).
std::string stored_attributes(const std::string& path) {
    char text[16] = {};
    // getxattr does not end the value with a zero byte, so the returned length decides how much of
    // the buffer is used. A missing attribute gives -1 and so an empty string.
    const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
}

// A library the user may not change opens for reading only; opening never
// changes a library's attributes or host mode, and D then changes nothing.
// (The tests may run as root, who could write the file anyway.)
TEST_F(LibraryFiles, OpeningKeepsTheAttributesAndAReadOnlyLibraryOpensForReadingOnly) {
    struct Case {
        const char* name;
        mode_t mode;
        const char* attributes;  // user.DOSATTRIB, or nullptr for none
        bool read_only;
    };
    // In the DOS attribute byte the lowest bit means read-only. 0x21 has it set and 0x26 does not,
    // so a hidden system library can still be changed. The first case has no stored attribute and
    // must be recognised as read-only from the host mode alone.
    const Case cases[] = {
        {"host mode r--r--r--", 0444, nullptr, true},
        {"read-only attribute", 0644, "0x21", true},
        {"hidden and system", 0644, "0x26", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir drive;
        const std::string path = drive / "A.LBR";
        write_library(path, 1, {{0x00, "A.TXT", "alpha"}});
        // The mode is set after the library has been written, since 0444 would stop an ordinary
        // user from writing it.
        chmod(path.c_str(), c.mode);
        if (c.attributes != nullptr) {
            ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", c.attributes,
                               std::strlen(c.attributes), 0),
                      0);
        }
        const std::string before = read_file(path);
        const std::string shown = run_to_exit("=ODX", {{"DOSDRIVE_C", drive.path()}});
        // The five bytes of "alpha" are listed as 128 because a member's size is counted in whole
        // records.
        EXPECT_NE(shown.find("1     A.TXT          (   128)  [ACTIVE ] S  : "), std::string::npos)
            << shown;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // Both kinds of library get the same keys, O and then D. On a read-only one D must raise
        // the alert and leave the bytes alone. On a writable one it must mark the member 0xFE on
        // disk, and the stored attributes must survive that write.
        if (c.read_only) {
            EXPECT_NE(shown.find("Opened For Reading Only."), std::string::npos) << shown;
            EXPECT_NE(shown.find(alert("C:\\A.LBR Is Read-Only. It Cannot Be Changed.")),
                      std::string::npos);
            EXPECT_TRUE(read_file(path) == before);
            EXPECT_EQ(stored_attributes(path), c.attributes == nullptr ? "" : c.attributes);
        } else {
            EXPECT_EQ(shown.find("Reading Only"), std::string::npos) << shown;
            EXPECT_EQ(read_library(path).entries[1].status, 0xFE) << "deleted";
            EXPECT_EQ(stored_attributes(path), c.attributes);
        }
    }
}

// The bad member starts with the ordinary active status 0x00; only its length gives it away. It
// counts as bad and not as free, which leaves A.LBR with 3 - 2 = 1 free slot.
TEST_F(LibraryFiles, BadMembersAreFoundAtOpenAndWrittenAtClose) {
    // Slot 1 ends at the file's end; slot 2 claims one record more than the
    // file has.
    write_library(c_ / "A.LBR", 1,
                  {{0x00, "GOOD.TXT", std::string(256, 'g')},
                   {0x00, "BAD.TXT", std::string(128, 'b'), false, true, 2}});
    write_library(c_ / "B.LBR", 1, {{0x00, "B.TXT", "b"}});
    // Open A, list its bad members, close; open B (the next in the list).
    const std::string shown = run("O\\C O\\");
    EXPECT_NE(shown.find("Library: C:\\A.LBR\nTotal Slots:   3  Free Slots:   1  Deleted Members: "
                         "  0  Bad Members:   1\n\n\nBAD.TXT      Is Bad."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Library: C:\\B.LBR\nTotal Slots:   3  Free Slots:   2  Deleted Members: "
                         "  0  Bad Members:   0\n\n"),
              std::string::npos);
    EXPECT_NE(shown.find(alert("C:\\B.LBR Does Not Have Any Bad Members.")), std::string::npos);
    // Closing writes 0xFD over the bad member's status and leaves the good one at 0x00. The
    // directory's CRC covers the status bytes, so it has to be renewed in the same write.
    const Library a = read_library(c_ / "A.LBR");
    EXPECT_EQ(a.entries[1].status, 0x00);
    EXPECT_EQ(a.entries[2].status, 0xFD);
    EXPECT_TRUE(a.directory_crc_holds());
}

TEST_F(LibraryFiles, EraLibrariesOpenCountAndStayByteForByte) {
    struct Case {
        const char* file;
        const char* stats;
        const char* first_line;
        bool unchanged;  // no bad members: open and close write the same bytes
    };
    // The counts leave the active members as the remainder: TURBSCR.LBR has 7 - 1 - 1 = 5, CPA.LBR
    // has 3, and APZCPR2.LBR has 11 - 8 - 1 - 1 = 1. Deleted members are still listed, as the
    // first line of APZCPR2.LBR shows.
    const Case cases[] = {
        {"TURBSCR.LBR", "Total Slots:   7  Free Slots:   1  Deleted Members:   1  Bad Members:   0",
         "1     SCREEN.PQS     (  5632)  [ACTIVE ] S  : ", true},
        {"CPA.LBR", "Total Slots:   3  Free Slots:   0  Deleted Members:   0  Bad Members:   0",
         "1     CPA.1Z0        (  9600)  [ACTIVE ] S  : ", true},
        {"APZCPR2.LBR", "Total Slots:  11  Free Slots:   8  Deleted Members:   1  Bad Members:   1",
         "1     APZCPR.INS     (  3072)  [DELETED] S  : ", false},
    };
    for (const Case& c : cases) {
        SKIP_WITHOUT_ERA_FIXTURE(c.file);
        const std::string era = era_file(c.file);
        const std::string original = read_file(era);
        // The program works on a copy, so the fixture stays as the reference to compare with.
        write_file(c_ / c.file, original);
        const std::string shown = run("O");
        EXPECT_NE(shown.find(c.stats), std::string::npos) << c.file << "\n" << shown;
        EXPECT_NE(shown.find(c.first_line), std::string::npos) << c.file << "\n" << shown;
        const std::string after = read_file(c_ / c.file);
        if (c.unchanged) {
            EXPECT_TRUE(after == original) << c.file;
            continue;
        }
        // Only the bad member's status and the directory's CRC changed; the
        // garbage in the free slots stays.
        const Library before(original), now(after);
        ASSERT_EQ(after.size(), original.size());
        EXPECT_EQ(now.entries[3].status, 0xFD);
        EXPECT_TRUE(now.directory_crc_holds());
        // The comparison starts at byte 32 because entry 0 holds the renewed CRC. Byte 3 * 32 = 96
        // is the status of entry 3, the bad member, and is the one other byte that may differ. The
        // size check above keeps original[i] in range.
        for (size_t i = 32; i < after.size(); ++i) {
            if (i == 3 * 32) continue;
            EXPECT_EQ(after[i], original[i]) << "byte " << i;
        }
    }
}

TEST_F(LibraryFiles, EraLibrariesGiveBackTheirMembersExactly) {
    for (const char* file : {"TURBSCR.LBR", "APZCPR2.LBR", "CPA.LBR"}) {
        SKIP_WITHOUT_ERA_FIXTURE(file);
        const std::string era = era_file(file);
        TempDir c;
        write_file(c / file, read_file(era));
        mkdir((c / "OUT").c_str(), 0755);
        run_to_exit("=OMEOUT\rUX", {{"DOSDRIVE_C", c.path()}});
        // The expected members are parsed from the untouched fixture, not from the copy that the
        // program had open.
        const Library lib(read_file(era));
        size_t extracted = 0;
        for (const Entry& e : lib.active()) {
            // Index and length are in records, so their sum is the record just after the member.
            // If that lies beyond the end of the file, no complete member can be extracted.
            if ((e.index + e.length) * kRecord > lib.bytes.size()) continue;  // bad
            std::string name = e.name.substr(0, e.name.find(' '));
            // Names are stored as 8 + 3 characters padded with blanks. For "CPA     1Z0" the name
            // ends at the first blank and the extension starts at position 8. With no blank after
            // it, find gives npos and substr simply stops at the end, leaving "1Z0".
            const std::string ext = e.name.substr(8, e.name.find(' ', 8) - 8);
            if (!ext.empty()) name += "." + ext;
            EXPECT_TRUE(read_file(c / ("OUT/" + name)) == lib.data(e)) << file << " " << name;
            // A stored CRC of 0 is taken to mean that none was recorded, so there is nothing to
            // compare.
            if (e.stored_crc() != 0) {
                EXPECT_EQ(e.stored_crc(), crc_of(lib.data(e))) << name;
            }
            ++extracted;
        }
        // Comparing the number of files catches extra output, such as a deleted or bad member
        // written to OUT, which the loop above would not notice.
        size_t files = 0;
        for (const auto& item : std::filesystem::directory_iterator(c / "OUT"))
            files += item.is_regular_file() ? 1 : 0;
        // TURBSCR.LBR holds SCREEN.DQC twice (one deleted): only the active one.
        EXPECT_EQ(files, extracted) << file;
        // Keeps the test from passing when the loop found no member to compare.
        EXPECT_GT(extracted, 0u);
    }
}

// TOP.LBR is there as a decoy: had L not changed the directory, O would have offered that one.
// OTHER.TXT lies beside IN.LBR to show that the listing leaves out files that are not libraries.
TEST_F(LibraryFiles, LogInLibraryModeListsTheLibrariesThere) {
    mkdir((c_ / "LIBS").c_str(), 0755);
    write_library(c_ / "LIBS/IN.LBR", 1, {{0x00, "A.TXT", "a"}});
    write_library(c_ / "TOP.LBR", 1, {});
    write_file(c_ / "LIBS/OTHER.TXT", "x");
    const std::string shown = run("LLIBS\rO");
    EXPECT_NE(shown.find("C:IN.LBR"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Library: C:\\LIBS\\IN.LBR\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("OTHER.TXT"), std::string::npos);
}

}  // namespace
}  // namespace filecaddy_test
