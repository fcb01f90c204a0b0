// library_test.cpp -- the format routines of libraries: directory sizes,
// entry names both ways, the names members become files under.
#include "filecaddy/library/library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace filecaddy {
namespace {

// Entry 0 describes the directory itself, so each count gets one more entry and is then rounded up
// to a multiple of four: 3 slots need 4 entries, 4 slots need 5 and get 8. The last case shows the
// ceiling: 256 slots would round to 260 but stay at 256, which leaves 255 for members.
TEST(LibraryFormat, EntriesForSlots) {
    const int cases[][2] = {{1, 4},   {3, 4},     {4, 8},     {7, 8},     {8, 12},
                            {11, 12}, {251, 252}, {252, 256}, {255, 256}, {256, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(entries_for_slots(c[0]), c[1]) << c[0];
}

TEST(LibraryFormat, NamesToEntriesAndBack) {
    struct Case {
        const char* text;
        const char* fcb;
    };
    // Names are upper-cased and padded with blanks to 8 plus 3 characters, and a star fills the
    // rest of its own field with question marks.
    const Case cases[] = {
        {"readme", "README     "},      {"A.B", "A       B  "},  {"REPORT.TXT", "REPORT  TXT"},
        {"*.TXT", "????????TXT"},       {"A*.*", "A??????????"}, {"NAME.EX*", "NAME    EX?"},
        {"TOOLONGNAME", "TOOLONGNAME"},  // runs on into the extension
    };
    for (const Case& c : cases) {
        // The twelfth byte stays zero and ends the string for the comparison, since an entry name
        // is 11 bytes without a terminator.
        char fcb[12] = {};
        cvt_to_fcb(c.text, fcb);
        EXPECT_STREQ(fcb, c.fcb) << c.text;
    }

    struct Back {
        const char* bytes;  // 11 name bytes
        const char* text;
    };
    // Each field ends at its first blank, so "A B" gives A and "C D" gives C. The dot stays even
    // when the extension is blank.
    const Back backs[] = {
        {"README     ", "README."}, {"REPORT  TXT", "REPORT.TXT"}, {"readme  txt", "README.TXT"},
        {"A B     C D", "A.C"},     {"        TXT", ".TXT"},
    };
    for (const Back& b : backs) {
        LibraryEntry entry{};
        // Eleven bytes from name run on into ext, which follows it directly.
        std::memcpy(entry.name, b.bytes, 11);
        EXPECT_STREQ(member_text_name(entry).text, b.text) << b.bytes;
    }
    LibraryEntry free_slot{};
    free_slot.status = kFreeSlot;
    EXPECT_STREQ(member_text_name(free_slot).text, "");
}

// The 11 bytes of an entry as the name a member is extracted under: never
// a path, a drive, a device or dots alone, whatever a library holds.
TEST(LibraryFormat, MemberFileNames) {
    struct Case {
        const char* stored;  // 11 name bytes
        const char* file;    // nullptr: nothing usable
    };
    const Case cases[] = {
        {"README     ", "README"},         {"readme  txt", "README.TXT"},
        {"WIPE12+ COM", "WIPE12_.COM"},    {"HEB/BRADINF", "HEB_BRAD.INF"},
        {"CON     CZD", "CON_.CZD"},       {"PRN        ", "PRN_"},
        {"..\\..\\X.TXT", "______X_.TXT"}, {"C:X     TXT", "C_X.TXT"},
        {"A\x1b[2J   TXT", "A__2J.TXT"},   {"..         ", nullptr},
        {"        TXT", nullptr},
    };
    for (const Case& c : cases) {
        LibraryEntry entry{};
        std::memcpy(entry.name, c.stored, 11);
        char file[13];
        EXPECT_EQ(member_file_name(entry, file), c.file != nullptr) << c.stored;
        EXPECT_STREQ(file, c.file != nullptr ? c.file : "") << c.stored;
    }
}

}  // namespace
}  // namespace filecaddy
