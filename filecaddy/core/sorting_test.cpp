// The order of the list: compare_entries under each key and direction, and
// the sort of the whole table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

// Checks the list order at two levels: compare_entries on single pairs, and sort_entries on lists
// copied into the shared file_table. Small builders make entries with packed DOS dates and times,
// and the fixture's sorted() sets the global settings, fills the table, sorts it and returns the
// names. The settings go back to their defaults after each test, while the table keeps its last
// contents. The last test fills the whole table and looks only at whether the entries survive, not
// at their order.
FileEntry entry(const char* name, uint16_t date = 0, uint16_t time = 0, uint32_t size = 0) {
    FileEntry e{};
    e.date = date;
    e.time = time;
    e.size = size;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.tag = ' ';
    return e;
}

// Packs the years since 1980 above four bits of month and five bits of day, so that a later date
// is a larger number. January 1, 1985 gives 5 * 512 + 32 + 1 = 2593, and the next day 2594.
uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// The low five bits, the seconds, stay 0. 17:00 gives 17 * 2048 = 34816, which is past the signed
// 16-bit range, so these values order correctly only while they are held unsigned.
uint16_t dos_time(int hour, int minute) {
    return static_cast<uint16_t>(hour << 11 | minute << 5);
}

// compare_entries promises only a negative, zero or positive result; reducing it to -1, 0 or 1
// lets the cases state an exact value.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

class SortTest : public ::testing::Test {
  protected:
    // The settings are global, so a key or direction left behind would change the order seen by
    // the next test.
    void TearDown() override { settings = Settings{}; }

    // Sorts the given entries under a key and direction; the names in order.
    std::vector<std::string> sorted(std::vector<FileEntry> entries, char key, bool descending) {
        // compare_entries reads the key and direction from the globals, so both must be set before
        // the sort runs. The list must hold no more than kMaxEntries entries.
        settings.sort_key = key;
        settings.sort_descending = descending;
        file_table.count = static_cast<int16_t>(entries.size());
        std::copy(entries.begin(), entries.end(), file_table.entries);
        sort_entries();
        std::vector<std::string> names;
        for (int i = 0; i < file_table.count; ++i)
            names.push_back(file_table.entries[i].name);
        return names;
    }
};

// One pair with the sort settings it is compared under; expected is the sign for a against b, so
// -1 puts a first.
struct CompareCase {
    char key;
    bool descending;
    FileEntry a;
    FileEntry b;
    int expected;
};

TEST_F(SortTest, CompareEntriesUnderEachKey) {
    const uint16_t jan1 = dos_date(1985, 1, 1);
    const uint16_t jan2 = dos_date(1985, 1, 2);
    const CompareCase cases[] = {
        {'N', false, entry("ABC"), entry("ABD"), -1},
        {'N', false, entry("AB"), entry("ABC"), -1},  // the shorter name's NUL sorts first
        {'N', true, entry("ABC"), entry("ABD"), 1},
        {'N', false, entry("\x82"), entry("Z"), 1},      // bytes compare unsigned
        {'E', false, entry("ZZZ"), entry("AAA.C"), -1},  // no extension first
        {'E', false, entry("AAA.C"), entry("ZZZ"), 1},
        {'E', false, entry("B"), entry("A"), 1},  // neither has one: by name
        {'E', false, entry("Z.A"), entry("A.B"), -1},
        {'E', false, entry("B.TXT"), entry("A.TXT"), 1},  // same extension: by name
        {'E', true, entry("ZZZ"), entry("AAA.C"), 1},
        {'D', false, entry("A", jan2), entry("B", jan1), 1},
        {'D', false, entry("A", jan1, dos_time(17, 0)), entry("B", jan1, dos_time(9, 0)), 1},
        {'D', false, entry("B", jan1, dos_time(9, 0)), entry("A", jan1, dos_time(9, 0)), 1},
        {'D', true, entry("A", jan2), entry("B", jan1), -1},
        {'S', false, entry("A", 0, 0, 100), entry("B", 0, 0, 99), 1},
        {'S', false, entry("A", 0, 0, 0xFFFFFFFF), entry("B", 0, 0, 1), 1},  // unsigned sizes
        {'S', false, entry("B", 0, 0, 5), entry("A", 0, 0, 5), 1},
        {'S', true, entry("A", 0, 0, 100), entry("B", 0, 0, 99), -1},
        // The dot rule: "." and ".." compare by name under every key.
        {'S', false, entry("..", 0, 0, 0), entry("A", 0, 0, 0), -1},
        {'S', false, entry(".", 0, 0, 500), entry("A", 0, 0, 1), -1},
        {'D', false, entry("A", jan1), entry("..", jan2), 1},
        {'E', false, entry("..", 0), entry("A", 0), -1},
        {'N', true, entry(".", 0), entry("A", 0), 1},
    };
    for (const CompareCase& c : cases) {
        settings.sort_key = c.key;
        settings.sort_descending = c.descending;
        // The pair is compared directly, without the table, so a failure here points at the
        // ordering rule and not at the heap sort.
        EXPECT_EQ(sign(compare_entries(c.a, c.b)), c.expected)
            << c.key << (c.descending ? " descending " : " ascending ") << c.a.name << " vs "
            << c.b.name;
    }
}

TEST_F(SortTest, ByExtensionPutsNamesWithoutOneFirstAndDotsFirst) {
    std::vector<FileEntry> list = {entry("Z.C"), entry("B"), entry(".."),  entry("A.TXT"),
                                   entry("A"),   entry("."), entry("Y.C"), entry("B.ASM")};
    // The dot names come first by the dot rule, then A and B, which have no extension, then .ASM,
    // .C and .TXT; Y.C and Z.C share an extension and fall back to their names.
    EXPECT_EQ(sorted(list, 'E', false),
              (std::vector<std::string>{".", "..", "A", "B", "B.ASM", "Y.C", "Z.C", "A.TXT"}));
}

TEST_F(SortTest, DescendingByNamePutsDotsLast) {
    std::vector<FileEntry> list = {entry("."), entry("B"), entry(".."), entry("A")};
    // Descending negates the whole result, the dot rule included. The longer ".." follows "." in
    // ascending order, so it comes before it here.
    EXPECT_EQ(sorted(list, 'N', true), (std::vector<std::string>{"B", "A", "..", "."}));
}

TEST_F(SortTest, BySizeAndDateWithTieBreaksByName) {
    const uint16_t day = dos_date(1990, 6, 1);
    std::vector<FileEntry> list = {entry("C", day, dos_time(17, 0), 10),
                                   entry("A", day, dos_time(9, 0), 10),
                                   entry("B", dos_date(1989, 1, 1), 0, 5)};
    EXPECT_EQ(sorted(list, 'S', false), (std::vector<std::string>{"B", "A", "C"}));
    // A and C both have size 10, and the negation reverses their tie-break by name as well, so C
    // comes before A.
    EXPECT_EQ(sorted(list, 'S', true), (std::vector<std::string>{"C", "A", "B"}));
    // B has the earlier date; A and C share a day, so 9:00 comes before 17:00.
    EXPECT_EQ(sorted(list, 'D', false), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(sorted(list, 'D', true), (std::vector<std::string>{"C", "A", "B"}));
}

// Names that sort below '.' make the dot rule circular under the size key;
// the sort must still keep every entry, each exactly once.
TEST_F(SortTest, CircularOrderKeepsEveryEntry) {
    std::vector<FileEntry> list;
    for (int i = 0; i < kMaxEntries; ++i) {
        // The index added to each name keeps the names distinct, so a lost or doubled entry shows
        // up in the comparison below.
        std::string name = i % 3 == 0 ? "$" : (i % 3 == 1 ? "!" : "-");
        name += std::to_string(i);
        if (i == 7) name = ".";
        if (i == 8) name = "..";
        list.push_back(entry(name.c_str(), 0, 0, static_cast<uint32_t>((i * 7919) % 1000)));
    }
    std::vector<std::string> before;
    for (const FileEntry& e : list)
        before.push_back(e.name);
    for (char key : {'E', 'D', 'S'}) {
        std::vector<std::string> after = sorted(list, key, false);
        // Both sides are put in plain string order, which takes the list order out of the check:
        // equal lists mean the same names, each as often as before.
        std::sort(after.begin(), after.end());
        std::vector<std::string> expected = before;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << "key " << key;
    }
}

}  // namespace
}  // namespace filecaddy
