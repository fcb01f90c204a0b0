// library_test.cpp -- the format routines of libraries: directory sizes,
// entry names both ways, which member names may become files.
#include "filecaddy/library/library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace filecaddy {
namespace {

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
    const Case cases[] = {
        {"readme", "README     "},      {"A.B", "A       B  "},  {"REPORT.TXT", "REPORT  TXT"},
        {"*.TXT", "????????TXT"},       {"A*.*", "A??????????"}, {"NAME.EX*", "NAME    EX?"},
        {"TOOLONGNAME", "TOOLONGNAME"},  // runs on into the extension
    };
    for (const Case& c : cases) {
        char fcb[12] = {};
        cvt_to_fcb(c.text, fcb);
        EXPECT_STREQ(fcb, c.fcb) << c.text;
    }

    struct Back {
        const char* bytes;  // 11 name bytes
        const char* text;
    };
    const Back backs[] = {
        {"README     ", "README."}, {"REPORT  TXT", "REPORT.TXT"}, {"readme  txt", "README.TXT"},
        {"A B     C D", "A.C"},     {"        TXT", ".TXT"},
    };
    for (const Back& b : backs) {
        LibraryEntry entry{};
        std::memcpy(entry.name, b.bytes, 11);
        EXPECT_STREQ(member_text_name(entry).text, b.text) << b.bytes;
    }
    LibraryEntry free_slot{};
    free_slot.status = kFreeSlot;
    EXPECT_STREQ(member_text_name(free_slot).text, "");
}

TEST(LibraryFormat, ExtractableNames) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"README.", true},
        {"A.TXT", true},
        {"-READ.ME", true},
        {"$$$.@#!", true},
        {"\x82T\x82.TXT", true},  // code page 437 letters
        {".TXT", false},
        {"..", false},
        {"...", false},
        {"A.B.C", false},
        {"/README.ART", false},
        {"A\\B.TXT", false},
        {"C:X.TXT", false},
        {"A?.TXT", false},
        {"A*.TXT", false},
        {"A+B.TXT", false},
        {"TOOLONGNAME.TXT", false},
        {"A.TEXT", false},
        {"CON.", false},
        {"NUL.TXT", false},
        {"PRN.", false},
        {"A\x01.TXT", false},
        {"A\xFF.TXT", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractable_name(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace filecaddy
