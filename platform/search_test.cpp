// search_test.cpp -- find first / find next: masks, . and .., the fixed
// order, snapshots, records that walk on their own, the volume label.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/testing/fs_test_drives.h"

namespace {

using fs_test::DriveTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Tests built on this fixture share one small drive A, filled afresh in SetUp. The expected lists
// lean on its exact contents: mask 0 finds A.TXT, B.TXT and RO.TXT in the root, so another plain
// file put here would change the name lists, the fixed indexes into results and the count of
// find_next calls in the tests below.
class SearchTest : public DriveTest {
  protected:
    // A root with a plain file, a read-only one, a hidden one (a dot name),
    // a system one (stored attribute) and a subdirectory with two files.
    void SetUp() override {
        DriveTest::SetUp();
        put("b.txt");
        put("a.txt", "hello");
        put("ro.txt");
        ::chmod((disk / "ro.txt").c_str(), 0444);
        put(".hidden");
        put("sys.com");
        ::setxattr((disk / "sys.com").c_str(), "user.DOSATTRIB", "0x24", 4, 0);
        make_dir("sub");
        put("sub/one.lbr");
        put("sub/two.LBR");
        // The label shows up in searches as an 8.3 name: "Work Disk" is upper-cased and cut after
        // eight characters, which gives "WORK DIS.K".
        mount('A', disk.path() + ",label=Work Disk");
        start();
    }
};

// The mask adds hidden, system, directory and label entries to the plain ones, while a read-only
// file is found even with mask 0. Mask 0x08 alone is the exception and gives just the label. The
// root has no "." or "..", and "A:*" matches names without an extension, so mask 0x10 leaves SUB
// and not HIDDEN~1, whose hidden bit was not asked for.
TEST_F(SearchTest, MasksSelectAsDosDoes) {
    struct Case {
        const char* pattern;
        uint16_t mask;
        std::vector<std::string> names;
    } cases[] = {
        {"A:\\*.*", 0x00, {"A.TXT", "B.TXT", "RO.TXT"}},
        {"A:\\*.*", 0x10, {"A.TXT", "B.TXT", "RO.TXT", "SUB"}},
        {"A:\\*.*", 0x02, {"A.TXT", "B.TXT", "HIDDEN~1", "RO.TXT"}},
        {"A:\\*.*", 0x3F, {"WORK DIS.K", "A.TXT", "B.TXT", "HIDDEN~1", "RO.TXT", "SUB", "SYS.COM"}},
        {"A:\\*.*", 0x08, {"WORK DIS.K"}},
        {"A:\\SUB\\*.*", 0x00, {"ONE.LBR", "TWO.LBR"}},
        {"A:\\SUB\\*.*", 0x10, {".", "..", "ONE.LBR", "TWO.LBR"}},
        {"A:\\SUB\\*.*", 0x3F, {".", "..", "ONE.LBR", "TWO.LBR"}},
        {"A:\\sub\\*.lbr", 0x00, {"ONE.LBR", "TWO.LBR"}},
        {"A:\\SUB\\T*.LBR", 0x00, {"TWO.LBR"}},
        {"A:?.TXT", 0x00, {"A.TXT", "B.TXT"}},
        {"A:*", 0x10, {"SUB"}},
        {"A:\\SUB", 0x10, {"SUB"}},
        {"A:\\SUB", 0x00, {}},
        {"A:\\NONE\\*.*", 0x00, {}},
    };
    // A pattern that matches nothing and a path that does not exist both come back as an empty
    // list here; NoMatchAndBadPathsFail tells their error codes apart.
    for (const Case& c : cases) {
        EXPECT_THAT(fs_test::search_names(c.pattern, c.mask), ElementsAreArray(c.names))
            << c.pattern << " mask " << c.mask;
    }
}

TEST_F(SearchTest, RecordsHoldAttributeSizeTimeAndDate) {
    std::vector<fs_test::Entry> all = fs_test::search("A:\\*.*", 0x3F);
    // The checks below index by position in name order: label, A.TXT, B.TXT, HIDDEN~1, RO.TXT,
    // SUB, SYS.COM. A shorter list must stop the test before it reads past the end.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].attribute, dos::kVolumeLabel);
    EXPECT_EQ(all[1].attribute, dos::kArchive);
    EXPECT_EQ(all[1].size, 5u);
    EXPECT_EQ(all[3].attribute, dos::kArchive | dos::kHidden);
    EXPECT_EQ(all[4].attribute, dos::kArchive | dos::kReadOnly);
    EXPECT_EQ(all[5].attribute, dos::kDirectory);
    EXPECT_EQ(all[6].attribute, dos::kArchive | dos::kSystem);

    // The host time in DOS's fields (local time, two-second steps); before
    // 1980 reads 1 January 1980, after 2107 the last moment DOS can hold.
    struct Case {
        time_t host;  // seconds since 1970, UTC
        // The date packs year minus 1980, month and day as y<<9 | m<<5 | d; the time packs hour,
        // minute and half the seconds as h<<11 | m<<5 | s/2. So 12:00:05 stores 2 in the seconds
        // field, and 23:59:59 stores 29.
        uint16_t date, time;
    };
    const Case cases[] = {
        {1'204'329'599, (28 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29},  // 29 Feb 2008
        {1'184'500'805, (27 << 9) | (7 << 5) | 15, (12 << 11) | (0 << 5) | 2},    // 15 Jul 2007
        {315'532'800, (0 << 9) | (1 << 5) | 1, 0},                                // 1 Jan 1980
        {100, (1 << 5) | 1, 0},
        {4'354'819'200, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2108
    };
    const char* zone = std::getenv("TZ");
    // The value is copied because the setenv below may overwrite the text that getenv pointed to;
    // afterwards the pointer serves just to tell whether TZ was set.
    const std::string saved_zone = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    for (const Case& c : cases) {
        struct timespec times[2] = {{c.host, 0}, {c.host, 0}};
        utimensat(AT_FDCWD, (disk / "a.txt").c_str(), times, 0);
        // The search is started anew for every case, so that the record is filled from the file's
        // changed time.
        ASSERT_EQ(dos::find_first("A:A.TXT", 0), 0);
        EXPECT_EQ(record.date, c.date) << c.host;
        EXPECT_EQ(record.time, c.time) << c.host;
    }
    if (zone != nullptr) {
        setenv("TZ", saved_zone.c_str(), 1);
    } else {
        // An empty TZ is not the same as none, so a variable that was not set is removed again.
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(std::string(record.name), "A.TXT");
    // The pattern has no wildcard and matched one file, so the last find_first of the loop leaves
    // nothing to continue with.
    EXPECT_EQ(dos::find_next(), -dos::kNoMoreFiles);
    EXPECT_EQ(dos::last_error(), dos::kNoMoreFiles);
    // The layer writes results through this pointer, so it is taken back before the local record
    // goes out of scope.
    dos::set_search_record(nullptr);
}

TEST_F(SearchTest, NoMatchAndBadPathsFail) {
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    EXPECT_EQ(dos::find_first("A:\\*.ZIP", 0), -dos::kNoMoreFiles);
    EXPECT_EQ(dos::find_first("A:\\NONE\\*.*", 0), -dos::kPathNotFound);
    EXPECT_EQ(dos::find_first("Q:\\*.*", 0), -dos::kInvalidDrive);
    // The find_first before this failed, so there is no walk to go on with, and that reads as the
    // plain end of a search.
    EXPECT_EQ(dos::find_next(), -dos::kNoMoreFiles);
    dos::set_search_record(nullptr);
}

TEST_F(SearchTest, AWalkThatDeletesIsUndisturbed) {
    for (const char* name : {"c.txt", "d.txt", "e.txt"})
        put(name);
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    std::vector<std::string> seen;
    for (int result = dos::find_first("A:*.TXT", 0); result == 0; result = dos::find_next()) {
        // The name is copied, since the next find_next fills the same record again.
        seen.push_back(record.name);
        // Delete this file and one still to come, which the walk then
        // passes over: it is read only when the walk reaches it.
        dos::delete_file((std::string("A:") + record.name).c_str());
        // At this point the walk stands on A.TXT and C.TXT is still ahead; it must be missing from
        // the result. Z1.TXT and its followers match the mask and would sort after RO.TXT, so they
        // would show at the end if the walk took in new files.
        if (seen.size() == 1) dos::delete_file("A:C.TXT");
        // A new file does not join the walk.
        put("z" + std::to_string(seen.size()) + ".txt");
    }
    dos::set_search_record(nullptr);
    EXPECT_THAT(seen, ElementsAre("A.TXT", "B.TXT", "D.TXT", "E.TXT", "RO.TXT"));
}

TEST_F(SearchTest, NestedSearchesEachWalkTheirOwnRecord) {
    dos::SearchRecord outer{};
    dos::SearchRecord inner{};
    std::vector<std::string> walk;
    dos::set_search_record(&outer);
    // The loop header has no step: find_next may run only after the outer record is current again,
    // at the end of the body. Since the root lists no "." or "..", every directory met here can be
    // entered without looping back.
    for (int r = dos::find_first("A:\\*.*", 0x10); r == 0;) {
        walk.push_back(outer.name);
        if (outer.attribute & dos::kDirectory) {
            dos::set_search_record(&inner);
            std::string pattern = std::string("A:\\") + outer.name + "\\*.*";
            for (int s = dos::find_first(pattern.c_str(), 0x10); s == 0; s = dos::find_next()) {
                walk.push_back(std::string("  ") + inner.name);
            }
            // find_next continues the search of whichever record is current, so without this
            // switch it would ask the finished inner walk for more.
            dos::set_search_record(&outer);
        }
        r = dos::find_next();
    }
    dos::set_search_record(nullptr);
    EXPECT_THAT(walk, ElementsAre("A.TXT", "B.TXT", "RO.TXT", "SUB", "  .", "  ..", "  ONE.LBR",
                                  "  TWO.LBR"));
}

TEST_F(SearchTest, AbandonedSearchesDoNotPileUp) {
    // Far more abandoned searches than the layer keeps: the newest still
    // walk to their ends, and the oldest end quietly.
    std::vector<dos::SearchRecord> records(200);
    for (dos::SearchRecord& record : records) {
        dos::set_search_record(&record);
        ASSERT_EQ(dos::find_first("A:\\*.*", 0), 0);
    }
    dos::set_search_record(&records.back());
    // Mask 0 matches three files in the root. find_first took A.TXT, so two more calls succeed and
    // the third ends the walk.
    EXPECT_EQ(dos::find_next(), 0);
    EXPECT_EQ(dos::find_next(), 0);
    EXPECT_EQ(dos::find_next(), -dos::kNoMoreFiles);
    dos::set_search_record(&records.front());
    EXPECT_EQ(dos::find_next(), -dos::kNoMoreFiles);
    dos::set_search_record(nullptr);
}

TEST_F(SearchTest, OrderIsByDosNameByteForByte) {
    for (const char* name : {"Z", "a1", "a.b", "_x", "0", "\xC3\xA9t\xC3\xA9", "~tilde"})
        put(name);
    std::vector<std::string> listed = fs_test::search_names("A:\\*.*", 0);
    std::vector<std::string> sorted = listed;
    // strcmp compares bytes as unsigned, so 0x82 sorts after "~" (0x7E).
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(listed, sorted);
    EXPECT_EQ(listed.front(), "0");
    // The UTF-8 name becomes single bytes in the DOS code page, é being 0x82; the t is upper-cased
    // and the é stays as it is.
    EXPECT_EQ(listed.back(), "\x82T\x82");
}

}  // namespace

// A large directory: every entry comes once, in order, with its own size,
// and the mask still leaves out the hidden ones.
TEST(LargeDirectory, EveryEntryOnceWithItsOwnSize) {
    fs_test::clear_settings();
    test_support::TempDir disk;
    constexpr int kFiles = 3 * 4096 + 17;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        test_support::write_file(disk / name, std::string(static_cast<size_t>(i % 7), 'x'));
        if (i % 997 == 0) ::setxattr((disk / name).c_str(), "user.DOSATTRIB", "0x22", 4, 0);
    }
    setenv("DOSDRIVE_A", disk.path().c_str(), 1);
    dos::startup();
    for (uint16_t mask : {uint16_t{0}, uint16_t{dos::kHidden}}) {
        std::vector<fs_test::Entry> entries = fs_test::search("A:\\*.DAT", mask);
        // Files 0, 997, 1994 and so on are hidden, and the division rounds up to count file 0:
        // (12305 + 996) / 997 = 13, leaving 12292 visible.
        int expected_count = mask == 0 ? kFiles - (kFiles + 996) / 997 : kFiles;
        ASSERT_EQ(static_cast<int>(entries.size()), expected_count) << "mask " << mask;
        int previous = -1;
        for (const fs_test::Entry& entry : entries) {
            int i = std::atoi(entry.name.c_str() + 1);
            // Strictly rising numbers rule out repeats as well as disorder; together with the
            // exact count, that means no file is missing. Starting from -1 lets file 0 pass.
            ASSERT_GT(i, previous) << entry.name;
            previous = i;
            EXPECT_EQ(entry.size, static_cast<uint32_t>(i % 7)) << entry.name;
            EXPECT_EQ(entry.attribute, i % 997 == 0 ? 0x22 : 0x20) << entry.name;
        }
    }
    // The setting is dropped and the layer started again while the temporary directory still
    // exists, so later tests do not inherit a drive on a removed directory.
    fs_test::clear_settings();
    dos::startup();
}

// Aliases are numbered in host name order, also where thousands of names
// share a long beginning and differ only near their ends.
TEST(LargeDirectory, AliasesFollowHostNameOrder) {
    fs_test::clear_settings();
    test_support::TempDir disk;
    constexpr int kFiles = 2500;
    std::vector<int> numbers(kFiles);
    for (int i = 0; i < kFiles; ++i)
        numbers[i] = (i * 7919) % kFiles;  // made in a scrambled order
    for (int n : numbers) {
        char name[64];
        std::snprintf(name, sizeof name, "report for customer %06d.text", n);
        // Each file holds its own number, which lets the test see which host file an alias really
        // opened.
        test_support::write_file(disk / name, std::to_string(n));
    }
    setenv("DOSDRIVE_A", disk.path().c_str(), 1);
    dos::startup();
    for (int n : {0, 1, 9, 10, 99, 100, 999, 1000, kFiles - 1}) {
        char alias[16];
        // File n gets alias number n + 1, and the stem shrinks to keep eight characters before the
        // dot: n = 0 is REPORT~1, 9 is REPOR~10, 99 is REPO~100 and 999 is REP~1000. The chosen
        // values sit around these changes of width.
        std::snprintf(alias, sizeof alias,
                      n < 9     ? "REPORT~%d.TEX"
                      : n < 99  ? "REPOR~%d.TEX"
                      : n < 999 ? "REPO~%d.TEX"
                                : "REP~%d.TEX",
                      n + 1);
        int handle = dos::open((std::string("A:\\") + alias).c_str(), dos::kReadOnlyAccess);
        // DOS keeps handles 0 to 4 for the standard devices, so an opened file starts at 5.
        ASSERT_GE(handle, 5) << alias;
        char bytes[16] = {};
        // One byte fewer than the zeroed buffer is read, so the text stays terminated for atoi.
        dos::read(handle, bytes, sizeof bytes - 1);
        dos::close(handle);
        EXPECT_EQ(std::atoi(bytes), n) << alias;
    }
    fs_test::clear_settings();
    dos::startup();
}
