// library_reorganize_test.cpp -- R in library mode through the real program:
// the new directory, the packed members with their entries' bytes 16 to 31,
// the library in place or moved, and a library that is never lost when the
// rebuilt one cannot take its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// These tests open a library, reorganize it with R, and compare the rebuilt one, entry by entry,
// with a copy parsed beforehand. R takes a slot count and then a destination; naming the library's
// own place rebuilds it there, and another place moves it. Since run() types the O itself, the
// library has to be on drive C before the call. The drives persist within a test, so a later run()
// works on the result of an earlier one.
class Reorganize : public ::testing::Test {
  protected:
    std::string run(const std::string& keys, std::map<std::string, std::string> drives = {}) {
        drives.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        return run_to_exit("=O" + keys + "X", drives);
    }

    // 3 active members (one larger than a block), 2 deleted, one bad (or
    // free), the rest free, in a directory of 12 entries.
    void write_mixed_library(bool with_bad = true) {
        // Eleven slots and entry 0 make 12 entries, which is 3 directory records. Slots that are
        // not assigned stay free, and the gaps between the active members let the tests see that
        // packing closes them without changing their order.
        std::vector<Slot> slots(11);
        slots[0] = {0xFE, "OLD.TXT", "old"};
        slots[1] = {0x00, "ONE.TXT", "one"};
        slots[2] = {0x00, "BIG.DAT", std::string(45000, 'B')};
        slots[4] = {0xFE, "GONE.TXT", "gone"};
        slots[6] = {0x00, "TWO.TXT", "two"};
        // 900 records is far more than the file holds, even with the 45000-byte member, and that
        // is what makes this member bad.
        if (with_bad) slots[8] = {0x00, "BAD.TXT", "bad", false, true, 900};
        write_library(c_ / "A.LBR", 3, slots);
        // Bytes 16 to 31 as another program might have filled them in.
        std::string bytes = read_file(c_ / "A.LBR");
        // Entry 0 is the directory, so slots[6], TWO.TXT, is entry 7. The 14 characters fill its
        // bytes 18 to 31 exactly and leave the CRC in bytes 16 and 17 alone.
        bytes.replace(7 * 32 + 18, 14, "dates & things");
        write_file(c_ / "A.LBR", bytes);
    }

    TempDir c_;
    TempDir b_;
};

// Four slots are one too few and must be refused without harm, because the second run reorganizes
// the same library. The bad member counts towards the 5 needed but is not transferred, so the new
// directory of 8 entries has 7 - 3 = 4 free slots.
TEST_F(Reorganize, PacksTheActiveMembersBehindTheNewDirectory) {
    write_mixed_library();
    const Library old = read_library(c_ / "A.LBR");
    const std::string shown = run("R4\r");
    // needed: 12 entries - 2 deleted - 5 free = 5 (entry 0, 3 active, 1 bad).
    EXPECT_NE(shown.find("\n\nC:\\A.LBR Needs At Least 5 Slots.\nHow Many Slots (5-256)? "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(alert("Illegal # Of Slots. Aborting.")), std::string::npos);

    const std::string done = run("R5\rC:\r");
    EXPECT_NE(done.find("\nTransferring  -->  ONE.TXT\nTransferring  -->  BIG.DAT\n"
                        "Transferring  -->  TWO.TXT"),
              std::string::npos)
        << done;
    EXPECT_NE(done.find(alert("Reorganization Completed.")), std::string::npos);
    EXPECT_NE(done.find("Library: C:\\A.LBR\nTotal Slots:   7  Free Slots:   4  Deleted Members: "
                        "  0  Bad Members:   0"),
              std::string::npos)
        << done;
    const Library now = read_library(c_ / "A.LBR");
    ASSERT_EQ(now.entries.size(), 8u);
    EXPECT_TRUE(now.directory_crc_holds());
    // The first two bytes of rest are the directory's CRC, which has to change with the directory.
    // The other 14 bytes of entry 0 must be carried over.
    EXPECT_EQ(now.entries[0].rest.substr(2), old.entries[0].rest.substr(2));
    const char* names[] = {"ONE.TXT", "BIG.DAT", "TWO.TXT"};
    // Members start right behind the 2 directory records and follow each other without gaps.
    // ONE.TXT is at 2, BIG.DAT at 3 with 352 records (45000 / 128 rounded up), and TWO.TXT at 355.
    // That leaves next at 356, which must also be the file's length in records.
    uint32_t next = 2;
    for (int k = 0; k < 3; ++k) {
        const Entry& e = now.entries[k + 1];
        const Entry was = old.member(fcb(names[k]));
        EXPECT_EQ(e.status, 0x00);
        EXPECT_EQ(e.name, fcb(names[k]));
        EXPECT_EQ(e.index, next) << names[k];
        EXPECT_EQ(e.length, was.length);
        EXPECT_EQ(e.rest, was.rest) << names[k] << ": bytes 16 to 31 go with the member";
        EXPECT_EQ(e.stored_crc(), crc_of(now.data(e))) << names[k];
        EXPECT_EQ(now.data(e), old.data(was)) << names[k];
        next += e.length;
    }
    EXPECT_EQ(now.bytes.size(), next * kRecord);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(now.entries[i].status, 0xFF);
    // Neither working name may remain on the drive once the rebuilt library is in place.
    EXPECT_FALSE(file_exists(c_ / "!@#.$$$"));
    EXPECT_FALSE(file_exists(c_ / "!@#.OLD"));
}

// 300 is above the limit of 256 and is refused, but the library stays open for the second R. Ten
// slots round up to 12 entries, or 3 records. The closing message names drive B, so the moved
// library has become the open one.
TEST_F(Reorganize, MovesTheLibraryToAnotherDrive) {
    write_mixed_library();
    mkdir((b_ / "LIBS").c_str(), 0755);
    const std::string shown = run("R300\rR10\rB:\\LIBS\rS");
    EXPECT_NE(shown.find(alert("Illegal # Of Slots. Aborting.")), std::string::npos);
    EXPECT_NE(shown.find("Library: B:\\LIBS\\A.LBR\n"), std::string::npos) << shown;
    EXPECT_FALSE(file_exists(c_ / "A.LBR"));
    const Library moved = read_library(b_ / "LIBS/A.LBR");
    EXPECT_EQ(moved.entries.size(), 12u);
    EXPECT_EQ(moved.active().size(), 3u);
    EXPECT_TRUE(moved.directory_crc_holds());
    EXPECT_NE(shown.find("B:\\LIBS\\A.LBR Closed."), std::string::npos);
}

TEST_F(Reorganize, NeverLosesTheLibraryWhenTheNewOneCannotTakeItsName) {
    // Left without a bad member on purpose: closing would write 0xFD over its status, and the
    // comparison with the original bytes below would fail for a reason that has nothing to do with
    // R.
    write_mixed_library(false);
    const std::string original = read_file(c_ / "A.LBR");
    write_file(b_ / "A.LBR", "someone else's file");
    // A directory named like the temporary file: it cannot be created.
    mkdir((b_ / "SUB").c_str(), 0755);
    mkdir((b_ / "SUB/!@#.$$$").c_str(), 0755);
    // Both attempts run in one session. The first meets a file that already has the library's name
    // on B, and the second cannot create its temporary file. The second R also shows that the
    // library is still open after the first failure.
    const std::string shown = run("R5\rB:\rR5\rB:\\SUB\rS");
    EXPECT_NE(shown.find(alert("B:\\A.LBR Already Exists. Reorganization Abandoned.")),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(alert("Cannot Create B:\\SUB\\!@#.$$$")), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Reorganization Completed."), std::string::npos);
    EXPECT_EQ(read_file(b_ / "A.LBR"), "someone else's file");
    EXPECT_FALSE(file_exists(b_ / "!@#.$$$"));
    EXPECT_TRUE(read_file(c_ / "A.LBR") == original);
    // The old library is still the open one.
    EXPECT_NE(shown.find("Library: C:\\A.LBR\nTotal Slots:  11"), std::string::npos);
}

TEST_F(Reorganize, EraLibrariesKeepTheirMembersAndCrcs) {
    for (const char* file : {"TURBSCR.LBR", "APZCPR2.LBR", "CPA.LBR"}) {
        SKIP_WITHOUT_ERA_FIXTURE(file);
        const std::string era = era_file(file);
        TempDir c;
        write_file(c / file, read_file(era));
        const Library old(read_file(era));
        run_to_exit("=OR20\rC:\\\rX", {{"DOSDRIVE_C", c.path()}});
        const Library now = read_library(c / file);
        EXPECT_TRUE(now.directory_crc_holds()) << file;
        // The expected list keeps the old directory order and drops members that reach past the
        // end of the file, since a reorganization leaves those out.
        const std::vector<Entry> before = [&] {
            // Active members that lie inside the file.
            std::vector<Entry> kept;
            for (const Entry& e : old.active()) {
                if ((e.index + e.length) * kRecord <= old.bytes.size()) kept.push_back(e);
            }
            return kept;
        }();
        const std::vector<Entry> after = now.active();
        ASSERT_EQ(after.size(), before.size()) << file;
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].name, before[k].name);
            // Bytes 16 to 31 include the stored CRC, so a member that came without one (0) must
            // still have 0 afterwards. The check below recomputes only the CRCs that were present.
            EXPECT_EQ(after[k].rest, before[k].rest);
            EXPECT_EQ(now.data(after[k]), old.data(before[k])) << file << " " << after[k].name;
            if (before[k].stored_crc() != 0) {
                EXPECT_EQ(after[k].stored_crc(), crc_of(now.data(after[k])));
            }
        }
    }
}

TEST_F(Reorganize, InPlaceTheHostFileKeepsItsNameItsLinksAndItsMode) {
    // A long host name (listed under its alias), and a library reached
    // through a link; a stale temporary name that is a link to another file.
    write_library(c_ / "my old library.lbr", 1, {{0xFE, "OLD.TXT", "old"}, {0x00, "A", "a"}});
    chmod((c_ / "my old library.lbr").c_str(), 0640);
    mkdir((c_ / "REAL").c_str(), 0755);
    write_library(c_ / "REAL/REAL.LBR", 1, {{0xFE, "OLD.TXT", "old"}, {0x00, "B", "b"}});
    ASSERT_EQ(symlink("REAL/REAL.LBR", (c_ / "LINK.LBR").c_str()), 0);
    write_file(c_ / "OTHER.TXT", "not to be touched");
    // Writing to the temporary name through this link would overwrite OTHER.TXT, so the program
    // has to get rid of the link itself before it creates its own file.
    ASSERT_EQ(symlink("OTHER.TXT", (c_ / "!@#.$$$").c_str()), 0);
    // The list is LINK.LBR, MYOLDL~1.LBR: reorganize both in place.
    const std::string shown = run("R3\rC:\rC OR3\rC:\r");
    EXPECT_EQ(count_of(shown, "Reorganization Completed."), 2) << shown;
    EXPECT_EQ(read_file(c_ / "OTHER.TXT"), "not to be touched");
    EXPECT_FALSE(file_exists(c_ / "!@#.$$$"));
    // The alias is only the name shown on screen. The rebuilt library must go back under the long
    // host name, not become a second file called MYOLDL~1.LBR.
    EXPECT_FALSE(file_exists(c_ / "MYOLDL~1.LBR"));
    struct stat st;
    ASSERT_EQ(stat((c_ / "my old library.lbr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const Library renamed = read_library(c_ / "my old library.lbr");
    ASSERT_EQ(renamed.active().size(), 1u);
    // Member A was in entry 2 behind the deleted one. Packing moves it up to entry 1, so entry 2
    // is now free.
    EXPECT_EQ(renamed.entries[2].status, 0xFF) << "the deleted member is gone";
    // lstat looks at the link itself, where stat would follow it. The link must still be a link,
    // and the rebuilt library must be found in the file it points to.
    ASSERT_EQ(lstat((c_ / "LINK.LBR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const Library real = read_library(c_ / "REAL/REAL.LBR");
    ASSERT_EQ(real.active().size(), 1u);
    EXPECT_EQ(real.data(real.active()[0]), padded("b"));
    EXPECT_TRUE(real.directory_crc_holds());
}

}  // namespace
}  // namespace filecaddy_test
