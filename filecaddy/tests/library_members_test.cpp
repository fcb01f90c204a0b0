// library_members_test.cpp -- the member commands of library mode through
// the real program: the member line and pointer, tagging, Add, Extract,
// Delete, Undelete, View and Print, checked on the screen and in the
// library's bytes (read with the test's own reader).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "filecaddy/tests/library_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

class LibraryMembers : public ::testing::Test {
  protected:
    // Runs FILECADDY in C:\, enters library mode, opens the first library of
    // the list, types `keys`, leaves library mode and the program.
    std::string run(const std::string& keys, std::map<std::string, std::string> environment = {}) {
        environment.insert(
            {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}, {"DOSPRN", printer_}});
        return run_to_exit("=O" + keys + "X", environment);
    }
    Library library() const { return read_library(c_ / "A.LBR"); }

    TempDir c_;
    TempDir b_;
    TempDir host_;
    std::string printer_ = host_ / "printer.out";
};

TEST_F(LibraryMembers, ThePointerPassesOverFreeAndBadSlotsBothWays) {
    // Slot 3 active, slot 7 deleted; slot 5 bad (it runs past the end).
    std::vector<Slot> slots(7);
    slots[2] = {0x00, "THREE.TXT", "3"};
    slots[4] = {0x00, "BAD.TXT", "b", false, true, 500};
    slots[6] = {0xFE, "SEVEN.TXT", "7"};
    write_library(c_ / "A.LBR", 2, slots);
    const std::string shown = run(" \r BB");
    const std::string three = "\n3     THREE.TXT      (   128)  [ACTIVE ] S  : ";
    const std::string seven = "\n7     SEVEN.TXT      (   128)  [DELETED] S  : ";
    // The carriage return typed is not on the screen as the tests read it.
    EXPECT_NE(
        shown.find(three + " " + seven + three + " " + seven + "B" + three + "B" + seven + "X"),
        std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("BAD.TXT        ("), std::string::npos);
}

TEST_F(LibraryMembers, WithoutMembersTheMemberKeysDoNothing) {
    write_library(c_ / "A.LBR", 1, {});
    const std::string shown = run(" B+-VWYDPN");
    EXPECT_EQ(count_of(shown, "\nNo Members In Library. "), 10) << shown;
    EXPECT_EQ(shown.find("Tag File"), std::string::npos);
    EXPECT_EQ(shown.find("Printing"), std::string::npos);
    EXPECT_EQ(read_file(printer_), "");
}

TEST_F(LibraryMembers, TheMemberLineOfATaggedMember) {
    std::vector<Slot> slots(12);
    slots[11] = {0x00, "NAME.EXT", std::string(512, 'n')};
    write_library(c_ / "A.LBR", 4, slots);
    const std::string shown = run("+B");
    EXPECT_NE(shown.find(" (Tag File=    512)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n12    NAME.EXT       (   512)  [ACTIVE ] S *: "), std::string::npos)
        << shown;
}

TEST_F(LibraryMembers, TaggingByWildcardAndRetagging) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "A.TXT", std::string(128, 'a')},
                   {0x00, "B.DOC", std::string(256, 'b')},
                   {0xFE, "C.TXT", "c"},
                   {0x00, "README", std::string(384, 'r')},
                   {0x00, "D.TXT", std::string(129, 'd')}});
    // Tag *.TXT and README, untag D.TXT, extract the tagged ones (they
    // become '#'), retag them.
    const std::string shown = run("T*.TXT\rTREADME\rUD.TXT\rMEB:\\\rT*");
    EXPECT_NE(shown.find("Tag What Files: *.TXT\n1     A.TXT          (   128)  [ACTIVE ] S  : "
                         " (Tag File=    128)\n5     D.TXT          (   256)  [ACTIVE ] S  : "
                         " (Tag File=    384)\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" (Tag File=    768)\n"), std::string::npos) << "README tagged";
    EXPECT_NE(shown.find(" (Tag File=    512)\n"), std::string::npos) << "D.TXT untagged";
    EXPECT_EQ(read_file(b_ / "A.TXT"), std::string(128, 'a'));
    EXPECT_EQ(read_file(b_ / "README"), std::string(384, 'r'));
    EXPECT_FALSE(file_exists(b_ / "D.TXT"));
    EXPECT_FALSE(file_exists(b_ / "C.TXT")) << "deleted members are not extracted";
    EXPECT_NE(shown.find("\n1     A.TXT          (   128)  [ACTIVE ] M #: "), std::string::npos)
        << shown;
    EXPECT_EQ(count_of(shown, "  Retagging!!"), 2);
    EXPECT_NE(shown.find("\n4     README.        (   384)  [ACTIVE ] M *:   Retagging!!"),
              std::string::npos)
        << shown;
}

// The characters of CP/M names that DOS names never hold ('+', '/') stand
// for themselves in a tag wildcard: HEB/*.* is no "*.*" with a directory in
// front, and WIPE12+.* finds the members it names.
TEST_F(LibraryMembers, TagWildcardsTakeCpmCharactersAsTheyStand) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "HEB/BRAD.INF", "slash"},
                   {0x00, "FONTY.BIN", "fonty"},
                   {0x00, "WIPE12+.COM", "plus"},
                   {0x00, "WIPE12.COM", "plain"}});
    struct Case {
        const char* pattern;
        std::vector<std::string> extracted;
    };
    const Case cases[] = {
        {"HEB/*.*", {"HEB_BRAD.INF"}},
        {"WIPE12+.*", {"WIPE12_.COM"}},
        {"*.COM", {"WIPE12.COM", "WIPE12_.COM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::filesystem::remove_all(b_.path());
        std::filesystem::create_directory(b_.path());
        run(std::string("MT") + c.pattern + "\rEB:\\\rT");
        EXPECT_EQ(names_in(b_.path()), c.extracted);
    }
}

TEST_F(LibraryMembers, AddedFilesBecomeWholeRecordsWithTheirCrc) {
    write_library(c_ / "A.LBR", 2, {{0x00, "OLD.TXT", "old"}});
    mkdir((b_ / "SRC").c_str(), 0755);
    struct File {
        const char* name;
        std::string bytes;
        uint16_t records;
    };
    const File files[] = {
        {"EMPTY.DAT", "", 0},
        {"README", std::string(256, 'r'), 2},
        {"SHORT.TXT", std::string(300, 's'), 3},
        {"TWO.BLK", std::string(20100, 't'), 158},  // two blocks, 124 bytes of padding
    };
    for (const File& f : files)
        write_file(b_ / ("SRC/" + std::string(f.name)), f.bytes);
    const std::string shown = run("AB:\\SRC\rT*.*\r\x1b");
    EXPECT_NE(shown.find(alert("Tag Files You Wish To Add And Press ESC When Done.\n")),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\nAdding  -->  B:\\SRC\\SHORT.TXT"), std::string::npos);
    const Library lib = library();
    EXPECT_TRUE(lib.directory_crc_holds());
    uint32_t next = 3;  // the directory and OLD.TXT
    for (const File& f : files) {
        const Entry e = lib.member(fcb(f.name));
        EXPECT_EQ(e.length, f.records) << f.name;
        EXPECT_EQ(e.index, next) << f.name;
        next += e.length;
        EXPECT_EQ(lib.data(e), padded(f.bytes)) << f.name;
        EXPECT_EQ(e.stored_crc(), crc_of(padded(f.bytes))) << f.name;
        EXPECT_EQ(e.rest.substr(2), std::string(14, '\0')) << f.name;
    }
    EXPECT_EQ(lib.bytes.size(), next * kRecord);
    // The pointer is back where it was and moved on by one.
    EXPECT_NE(shown.find("\n2     EMPTY.DAT      (     0)  [ACTIVE ] S  : X"), std::string::npos)
        << shown;
}

TEST_F(LibraryMembers, AddingAnExistingNameAsksBeforeOverwriting) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "README", "old readme"},
                   {0xFE, "GONE.TXT", "deleted"},
                   {0x00, "KEEP.TXT", "keep"}});
    mkdir((b_ / "SRC").c_str(), 0755);
    write_file(b_ / "SRC/README", "new readme");
    write_file(b_ / "SRC/GONE.TXT", "back again");
    write_file(b_ / "SRC/KEEP.TXT", "not this");
    // GONE.TXT: Y, KEEP.TXT: N, README: Y (the list is in name order).
    const std::string shown = run("AB:\\SRC\rT*.*\r\x1bYNYS");
    EXPECT_NE(shown.find("\n\aGONE.TXT Already Exists. Overwrite It (Y/N)? Y"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\n\aREADME Already Exists. Overwrite It (Y/N)? Y"), std::string::npos);
    const Library lib = library();
    EXPECT_EQ(lib.entries[1].status, 0x00);
    EXPECT_EQ(lib.data(lib.entries[1]), padded("new readme"));
    EXPECT_EQ(lib.entries[2].status, 0x00) << "the deleted member is active again";
    EXPECT_EQ(lib.data(lib.entries[2]), padded("back again"));
    EXPECT_EQ(lib.data(lib.entries[3]), padded("keep"));
    EXPECT_EQ(lib.entries[4].status, 0xFF);
    EXPECT_NE(shown.find("Deleted Members:   0"), std::string::npos);
}

TEST_F(LibraryMembers, ASlotOfUnknownStatusIsCarriedUntouched) {
    write_library(c_ / "A.LBR", 1, {{0x42, "ODD.TXT", "odd"}});
    const std::string before = read_file(c_ / "A.LBR");
    write_file(b_ / "ODD.TXT", "new");
    const std::string shown = run(" AB:\rT*.*\r\x1bS");
    EXPECT_NE(shown.find("\nNo Members In Library.  "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Already Exists"), std::string::npos);
    EXPECT_NE(shown.find("Total Slots:   3  Free Slots:   1  Deleted Members:   0  Bad "
                         "Members:   0"),
              std::string::npos)
        << shown;
    const Library lib = library();
    EXPECT_EQ(lib.bytes.substr(32, 32), before.substr(32, 32));
    EXPECT_EQ(lib.entries[2].name, fcb("ODD.TXT"));
    EXPECT_EQ(lib.data(lib.entries[2]), padded("new"));
}

TEST_F(LibraryMembers, AddWithoutRoomOrSource) {
    write_library(c_ / "A.LBR", 1, {{0x00, "A", "a"}, {0x00, "B", "b"}, {0x00, "C", "c"}});
    std::string shown = run("A");
    EXPECT_NE(shown.find(alert("There Is No Room In Library. Reorganize Library For More Slots.")),
              std::string::npos);
    write_library(c_ / "A.LBR", 1, {{0x00, "A", "a"}, {0x00, "B", "b"}});
    write_file(b_ / "X.TXT", "x");
    write_file(b_ / "Y.TXT", "y");
    const std::string before = read_file(c_ / "A.LBR");
    shown = run("AB:\\NOSUCH\r");
    EXPECT_NE(shown.find(alert("Directory Does Not Exist.")), std::string::npos);
    // Two files for the last free slot: the first goes in, the second finds
    // no room and Add stops.
    shown = run("AB:\rT*.*\r\x1b");
    EXPECT_NE(shown.find("Adding  -->  B:\\X.TXT"), std::string::npos);
    EXPECT_NE(shown.find(alert("There Is No Room In Library. Reorganize Library For More Slots.")),
              std::string::npos);
    const Library lib = library();
    EXPECT_EQ(lib.data(lib.member(fcb("X.TXT"))), padded("x"));
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.bytes.substr(32, 2 * 32), before.substr(32, 2 * 32));
}

TEST_F(LibraryMembers, AddingReadsAWriteProtectedSource) {
    write_library(c_ / "A.LBR", 1, {});
    write_file(b_ / "X.TXT", "from a protected diskette");
    chmod((b_ / "X.TXT").c_str(), 0444);
    const std::string shown = run("AB:\rT*.*\r\x1b", {{"DOSDRIVE_B", b_.path() + ",ro"}});
    EXPECT_EQ(shown.find("WRITE Protected"), std::string::npos) << shown;
    const Library lib = library();
    EXPECT_EQ(lib.data(lib.member(fcb("X.TXT"))), padded("from a protected diskette"));
}

TEST_F(LibraryMembers, ExtractGivesBackWholeRecords) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "A.TXT", std::string(300, 'a')},
                   {0x00, "EMPTY", ""},
                   {0xFE, "DEL.TXT", "d"},
                   {0x00, "B.TXT", std::string(40000, 'b')}});
    mkdir((c_ / "OUT").c_str(), 0755);
    write_file(c_ / "OUT/B.TXT", "replaced without a question");
    // Untagged members, into OUT below the logged directory.
    const std::string shown = run("MEOUT\rU");
    EXPECT_NE(shown.find("\n\nExtract Member(s) To What DRIVE\\DIR: OUT\n\nExtract Tagged Or "
                         "Untagged Members (T/U)? U\n\n\n\nExtracting --> A.TXT"),
              std::string::npos)
        << shown;
    EXPECT_EQ(read_file(c_ / "OUT/A.TXT"), padded(std::string(300, 'a')));
    EXPECT_EQ(read_file(c_ / "OUT/EMPTY"), "");
    EXPECT_TRUE(file_exists(c_ / "OUT/EMPTY"));
    EXPECT_EQ(read_file(c_ / "OUT/B.TXT"), std::string(40064, 'b').replace(40000, 64, 64, '\0'));
    EXPECT_FALSE(file_exists(c_ / "OUT/DEL.TXT"));
    // Into a directory that is not there: the create fails and the walk stops.
    const std::string missing = run("MEB:\\NONE\rU");
    EXPECT_NE(missing.find(alert("Cannot Create A.TXT.")), std::string::npos) << missing;
    EXPECT_EQ(count_of(missing, "Cannot Create"), 1);
}

TEST_F(LibraryMembers, ExtractNeverWritesOutsideTheDestination) {
    // Names as other programs may have stored them: each becomes a name DOS
    // takes in the directory typed ('/', '\\', ':', '.', '?', '+' give '_', a
    // device name gets '_' after it), and one with nothing left to name a
    // file is refused while the walk goes on.
    const char* names[] = {"../X       ", "A/B     TXT", "C:X     TXT",
                           "..         ", "CON        ", "NUL     TXT",
                           "A?B     TXT", "        TXT", "A+B     TXT"};
    std::vector<Slot> slots;
    for (const char* name : names)
        slots.push_back({0x00, name, name, true});
    slots.push_back({0x00, "PLAIN.TXT", "inside"});
    mkdir((c_ / "OUT").c_str(), 0755);
    write_library(c_ / "A.LBR", 4, slots);
    const std::string shown = run("MEOUT\rU");
    EXPECT_EQ(count_of(shown, "Is Not A Valid DOS File Name. Member Not Extracted."), 2) << shown;
    EXPECT_NE(shown.find(alert("... Is Not A Valid DOS File Name. Member Not Extracted.")),
              std::string::npos);
    EXPECT_NE(shown.find("\nExtracting --> ../X. As ___X"), std::string::npos) << shown;
    // Names that meet in one DOS name: the first member's file stays, each
    // later one is refused and the walk goes on.
    EXPECT_NE(shown.find("\nExtracting --> A/B.TXT As A_B.TXT"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\nExtracting --> A+B.TXT"), std::string::npos) << shown;
    for (const char* later : {"A?B.TXT", "A+B.TXT"}) {
        EXPECT_NE(shown.find(alert(std::string(later) +
                                   " Would Replace The A_B.TXT Just Extracted. Member Not "
                                   "Extracted.")),
                  std::string::npos)
            << later << shown;
    }
    EXPECT_NE(shown.find("\nExtracting --> PLAIN.TXT\n"), std::string::npos) << "one name";
    EXPECT_EQ(names_in(c_ / "OUT"), (std::vector<std::string>{"A_B.TXT", "CON_", "C_X.TXT",
                                                              "NUL_.TXT", "PLAIN.TXT", "___X"}));
    EXPECT_EQ(read_file(c_ / "OUT/A_B.TXT"), padded("A/B     TXT"));
    EXPECT_EQ(names_in(c_.path()), (std::vector<std::string>{"A.LBR", "OUT"}));
}

TEST_F(LibraryMembers, ExtractNeverWritesOverTheOpenLibrary) {
    // The library holds a member of its own name; extracting it where the
    // library is, by any path to it, is refused like a failed create.
    write_library(c_ / "A.LBR", 1, {{0x00, "A.LBR", "not a library"}});
    mkdir((c_ / "SUB").c_str(), 0755);
    ASSERT_EQ(symlink(c_.path().c_str(), (b_ / "LINK").c_str()), 0);
    const std::string original = read_file(c_ / "A.LBR");
    for (const char* typed : {"C:\\", "SUB\\..", "D:\\", "B:\\LINK"}) {
        const std::string shown = run(std::string("E") + typed + "\r", {{"DOSDRIVE_D", c_.path()}});
        EXPECT_NE(shown.find(alert("Cannot Create A.LBR.")), std::string::npos) << typed << shown;
        EXPECT_TRUE(read_file(c_ / "A.LBR") == original) << typed;
    }
}

TEST_F(LibraryMembers, AddHidesOnlyTheOpenLibraryItself) {
    // Files whose names occur in the library's path C:\LIBS\A.LBR are
    // offered like any other; the library is not, by its own name or a link.
    mkdir((c_ / "LIBS").c_str(), 0755);
    write_library(c_ / "LIBS/A.LBR", 2, {});
    for (const char* name : {"A", "LIBS", "C", "LBR", "A.LB"})
        write_file(b_ / name, name);
    write_file(c_ / "LIBS/L", "l");
    ASSERT_EQ(symlink((c_ / "LIBS/A.LBR").c_str(), (b_ / "ALIAS.LBR").c_str()), 0);
    const std::string shown = run_to_exit(
        "=OAB:\\\rT*.*\r\x1b"
        "AC:\\LIBS\rT*.*\r\x1bX",
        {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}}, "C:\\LIBS");
    for (const char* added : {"B:\\A", "B:\\LIBS", "B:\\C", "B:\\LBR", "B:\\A.LB", "C:\\LIBS\\L"})
        EXPECT_NE(shown.find(std::string("\nAdding  -->  ") + added + "\n"), std::string::npos)
            << added << shown;
    EXPECT_EQ(shown.find("ALIAS.LBR"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Adding  -->  C:\\LIBS\\A.LBR"), std::string::npos) << shown;
    const Library lib = read_library(c_ / "LIBS/A.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.data(lib.member(fcb("LIBS"))), padded("LIBS"));
}

TEST_F(LibraryMembers, DeleteAndUndelete) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "A.TXT", "a"}, {0x00, "B.TXT", "b"}, {0x00, "C.TXT", "c"}});
    // Delete A at the pointer; Y on the active B does nothing, Y back on A
    // brings it back; tag B and delete the tagged members.
    const std::string shown = run("D YBY +MDTS");
    EXPECT_NE(shown.find("\n\nDeleting  -->  A.TXT\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n1     A.TXT          (   128)  [DELETED] S  : "), std::string::npos);
    EXPECT_EQ(count_of(shown, "Undeleting"), 1);
    EXPECT_NE(shown.find("\n\nUndeleting  -->  A.TXT\n\n"), std::string::npos);
    EXPECT_NE(shown.find("Delete Tagged Or Untagged Members (T/U)? T\n\n\n\nDeleting  -->  B.TXT"
                         "\n\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Deleted Members:   1"), std::string::npos);
    const Library lib = library();
    EXPECT_EQ(lib.entries[1].status, 0x00);
    EXPECT_EQ(lib.entries[2].status, 0xFE);
    EXPECT_EQ(lib.entries[3].status, 0x00);
    EXPECT_EQ(lib.data(lib.entries[2]), padded("b")) << "the records stay where they were";
    EXPECT_TRUE(lib.directory_crc_holds());
}

TEST_F(LibraryMembers, ViewAndPrintStopAtTheMembersEnd) {
    // The first member ends inside a line; the last member of a library over
    // 32767 bytes ends inside a line too.
    std::string first = "line one\nline two is cut";
    first.resize(128, 'x');
    std::vector<Slot> slots = {{0x00, "FIRST.TXT", first},
                               {0x00, "FILL.DAT", std::string(40000, 'f')},
                               {0x00, "LAST.TXT", std::string(126, 'L') + "\nZ"},
                               {0x00, "AFTER", "never shown\n"}};
    std::string bytes = make_library_bytes(2, slots);
    // The file goes on after LAST.TXT's records without a line feed.
    write_file(c_ / "A.LBR", bytes);
    std::string shown = run("V\x1b");
    EXPECT_NE(
        shown.find("line one\nline two is cut" + std::string(104, 'x') + alert("End Of File.")),
        std::string::npos)
        << shown;
    shown = run("  W\x1b");
    EXPECT_NE(shown.find(std::string(126, 'L') + "\n" + "Z" + alert("End Of File.")),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("never shown"), std::string::npos);
    run("  PN");
    EXPECT_EQ(read_file(printer_), std::string(126, 'L') + "\r\nZ\f");
}

TEST_F(LibraryMembers, MultiFilePrintTurnsTaggedMembersProcessed) {
    write_library(c_ / "A.LBR", 2,
                  {{0x00, "A.TXT", "alpha\n"}, {0x00, "B.TXT", "bravo\n"}, {0x00, "C.TXT", "c\n"}});
    // Tag A and B, print the tagged members, retag them.
    const std::string shown = run("++MPNT*");
    const std::string printed = read_file(printer_);
    EXPECT_EQ(printed.find("alpha\r\n"), 0u) << printed;
    EXPECT_NE(printed.find("bravo\r\n"), std::string::npos);
    EXPECT_EQ(printed.find("c\r\n"), std::string::npos);
    EXPECT_EQ(count_of(printed, "\f"), 2);
    EXPECT_NE(shown.find("\nPrinting  --> A.TXT"), std::string::npos) << shown;
    EXPECT_EQ(count_of(shown, "  Retagging!!"), 2);
}

TEST_F(LibraryMembers, FindInTheTaggingLoopOfAdd) {
    write_library(c_ / "A.LBR", 1, {});
    for (const char* name : {"ALPHA.TXT", "BRAVO.TXT", "CHARLIE.TXT"})
        write_file(b_ / name, name);
    // F finds CHARLIE, + tags it and steps on (to ALPHA, wrapping); G finds
    // CHARLIE again, B steps back to BRAVO, + tags it.
    const std::string shown = run("AB:\rFC\r+GB+\x1b");
    EXPECT_NE(shown.find("File To Find Or Wildcard:  C"), std::string::npos) << shown;
    const Library lib = library();
    EXPECT_EQ(lib.active().size(), 2u) << shown;
    EXPECT_EQ(lib.data(lib.member(fcb("CHARLIE.TXT"))), padded("CHARLIE.TXT"));
    EXPECT_EQ(lib.data(lib.member(fcb("BRAVO.TXT"))), padded("BRAVO.TXT"));
}

TEST_F(LibraryMembers, TheTaggingLoopOfAddNamesTheFilesDrive) {
    write_library(c_ / "A.LBR", 1, {});
    write_file(b_ / "ALPHA.TXT", "alpha");
    // The files listed are B:'s; once library mode is left, the list is C:'s again.
    const std::string shown = run("AB:\\\r\x1b");
    EXPECT_NE(shown.find("\n1    B:ALPHA.TXT "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("C:ALPHA.TXT"), std::string::npos) << shown;
    EXPECT_NE(shown.rfind("\n1    C:A.LBR "), std::string::npos) << shown;
}

// One session as a user has it in a terminal: make a library, add a file,
// view it, extract it, leave.
TEST(LibraryInTerminal, MakeAddViewExtract) {
    TempDir c, b;
    write_file(b / "NOTE.TXT", "a note\n");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c.path()}, {"DOSDRIVE_B", b.path()}, {"TZ", "UTC"}};
    test_support::PtySession pty =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    std::string seen;
    // Waits for `text` in what came since the last step, then types `keys`.
    auto step = [&](const std::string& text, const std::string& keys) {
        const bool shown = pty.wait_for(text);
        seen += pty.output;
        pty.output.clear();
        EXPECT_TRUE(shown) << text << "\n" << seen;
        pty.type(keys);
    };
    step("No Files.", "=");
    step("No Files.", ".");
    step("Library NAME: ", "NEW.LBR\r");
    step("(1 - 256): ", "4\r");
    step("No Members In Library. ", "A");
    step("DRIVE\\DIR: ", "B:\r");
    step("Press ESC When Done.", "+\x1b");
    step("[ACTIVE ] S  : ", "V");
    step("End Of File.", "\x1b");
    step("[ACTIVE ] S  : ", "E");
    step("DRIVE\\DIR: ", "C:\r");
    step("Extracting --> NOTE.TXT", "X");
    step("C:\\NEW.LBR Closed.", "X");
    EXPECT_EQ(pty.wait_exit(), 1);
    seen += pty.output;
    EXPECT_NE(seen.find("a note"), std::string::npos) << seen;
    EXPECT_EQ(read_file(c / "NOTE.TXT"), padded("a note\n"));
    const Library lib = read_library(c / "NEW.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.entries.size(), 8u);
    EXPECT_EQ(lib.data(lib.member(fcb("NOTE.TXT"))), padded("a note\n"));
}

}  // namespace
}  // namespace filecaddy_test
