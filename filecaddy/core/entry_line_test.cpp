// The line of one entry as the list shows it.
#include <gtest/gtest.h>

#include <cstring>

#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

// Checks the text format_entry_line builds for one entry, character by character, against a table
// of cases. A case holds the directory, the mode and the raw DOS fields of an entry, with the line
// they must give; date() and time() pack readable values into 16-bit DOS words. The loop sets the
// globals the formatter reads, fills a fresh FileEntry and compares the whole line, trailing space
// included.
struct LineCase {
    const char* current_dir;
    char mode;
    int index;
    const char* name;
    uint8_t attributes;
    uint16_t date;
    uint16_t time;
    uint32_t size;
    char tag;
    const char* line;
};

// 31 December 2107 packs to 127 << 9 | 12 << 5 | 31 = 65439. That is the last year that fits,
// since seven bits count the years from 1980.
constexpr uint16_t date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved: 14:07:30 packs to 28672 + 224 + 15 = 28911, and an odd second is
// lost.
constexpr uint16_t time(int hour, int minute, int seconds = 0) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | seconds / 2);
}

TEST(EntryLine, ShowsEachFieldAsTheListDoes) {
    const LineCase cases[] = {
        // The two reference lines.
        {"C:\\", 'S', 0, "README.DOC", 0x20, date(1985, 1, 5), time(14, 7, 30), 987, ' ',
         "1    C:README.DOC   Jan  5,1985  2:07p [ARC] (   987) S  : "},
        {"B:\\WORK", 'M', 11, "LETTER.TXT", 0x01, date(1984, 12, 31), time(12, 59), 512, 'T',
         "12   B:LETTER.TXT   Dec 31,1984 12:59a [R..] (   512) M *: "},
        // Just after midnight; noon keeps the suffix a.
        {"A:\\", 'S', 0, "A", 0x00, date(1990, 6, 9), time(0, 5), 0, ' ',
         "1    A:A            Jun  9,1990  0:05a [...] (     0) S  : "},
        {"A:\\", 'S', 0, "NOON", 0x20, date(1990, 6, 9), time(12, 0), 1, 'A',
         "1    A:NOON         Jun  9,1990 12:00a [ARC] (     1) S #: "},
        {"A:\\", 'S', 0, "LATE", 0x20, date(2107, 12, 31), time(23, 59, 58), 1, 'D',
         "1    A:LATE         Dec 31,2107 11:59p [ARC] (     1) S  : "},
        // Attribute texts: the archive bit shows only alone; a directory is DIR.
        {"A:\\", 'S', 0, "X", 0x21, date(1990, 1, 1), 0, 1, ' ',
         "1    A:X            Jan  1,1990  0:00a [R..] (     1) S  : "},
        {"A:\\", 'S', 0, "X", 0x06, date(1990, 1, 1), 0, 1, ' ',
         "1    A:X            Jan  1,1990  0:00a [.HS] (     1) S  : "},
        {"A:\\", 'S', 0, "SUB", 0x13, date(1990, 1, 1), 0, 0, ' ',
         "1    A:SUB          Jan  1,1990  0:00a [DIR] (     0) S  : "},
        // A month outside 1 to 12 shows N/A with day and year 0.
        {"A:\\", 'S', 0, "X", 0x20, 0, 0, 1, ' ',
         "1    A:X            N/A  0,   0  0:00a [ARC] (     1) S  : "},
        {"A:\\", 'S', 0, "X", 0x20, static_cast<uint16_t>(13 << 5 | 1), 0, 1, ' ',
         "1    A:X            N/A  0,   0  0:00a [ARC] (     1) S  : "},
        // Sizes beyond six digits push the rest of the line right.
        {"A:\\", 'S', 511, "BIG.DAT", 0x20, date(1999, 2, 28), time(9, 30), 1000000, ' ',
         "512  A:BIG.DAT      Feb 28,1999  9:30a [ARC] (1000000) S  : "},
        {"A:\\", 'S', 0, "HUGE", 0x20, date(1999, 2, 28), time(9, 30), 0xFFFFFFFF, ' ',
         "1    A:HUGE         Feb 28,1999  9:30a [ARC] (4294967295) S  : "},
    };
    for (const LineCase& c : cases) {
        // The drive letter and the mode are not arguments of format_entry_line; it takes them from
        // these globals, so they must be set before the call.
        std::strcpy(directory.current_dir, c.current_dir);
        settings.mode = c.mode;
        FileEntry entry{};
        entry.attributes = c.attributes;
        entry.date = c.date;
        entry.time = c.time;
        entry.size = c.size;
        std::strcpy(entry.name, c.name);
        entry.tag = c.tag;
        char line[160];
        format_entry_line(line, sizeof line, entry, c.index);
        // EXPECT rather than ASSERT lets the remaining cases run, and the reset below happen,
        // after a mismatch.
        EXPECT_STREQ(line, c.line);
    }
    settings = Settings{};
}

}  // namespace
}  // namespace filecaddy
