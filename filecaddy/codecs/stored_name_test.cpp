// stored_name_test.cpp -- stored names of library members and of compressed
// files made DOS names by the one rule.
#include "filecaddy/codecs/stored_name.h"

#include <gtest/gtest.h>

#include <string>

namespace filecaddy::codecs {
namespace {

struct NameCase {
    std::string stored;
    const char* usable;  // "" when nothing can name a file
};

void expect_usable(const NameCase& c, StoredIn where) {
    char out[kUsableNameBytes];
    bool usable = usable_name(c.stored, where, out);
    EXPECT_EQ(std::string(out), c.usable) << '"' << c.stored << '"';
    EXPECT_EQ(usable, c.usable[0] != '\0') << '"' << c.stored << '"';
}

// The 11 bytes of a library directory entry, name and extension blank padded.
TEST(StoredNames, OfLibraryMembers) {
    const NameCase cases[] = {
        {"WIPE12  COM", "WIPE12.COM"},
        {"WIPE12+ COM", "WIPE12_.COM"},
        {"CPM+    SZS", "CPM_.SZS"},
        {"SIG/M   CMD", "SIG_M.CMD"},
        {"HEB/BRADINF", "HEB_BRAD.INF"},
        {"HEBR/ENGTXT", "HEBR_ENG.TXT"},
        {"SHALOM     ", "SHALOM"},
        // Devices get '_' after their name part.
        {"CON     CZD", "CON_.CZD"},
        {"PRN     COM", "PRN_.COM"},
        {"NUL        ", "NUL_"},
        {"LPT1    DOC", "LPT1_.DOC"},
        {"CLOCK$     ", "CLOCK$_"},
        {"CONFIG  SYS", "CONFIG.SYS"},
        {"CONS    TXT", "CONS.TXT"},
        // Bit 7 holds CP/M's attributes; separators and drives mean nothing.
        {"DPINST  M\xC1"
         "C",
         "DPINST.MAC"},
        {"A\\B:C   TXT", "A_B_C.TXT"},
        {"A.B     TXT", "A_B.TXT"},
        {"A B     T X", "A_B.T_X"},
        {"lower   txt", "LOWER.TXT"},
        {"A\x01[]*? \x7F\xFF", "A_______._"},
        {std::string(11, '\0'), "________.___"},
        // Nothing to name a file with.
        {"           ", ""},
        {"        TXT", ""},
    };
    for (const NameCase& c : cases)
        expect_usable(c, StoredIn::kLibraryDirectory);
}

// The name field of a squeezed, crunched or CrLZH file, up to its NUL.
TEST(StoredNames, InCompressedFiles) {
    const NameCase cases[] = {
        {"REPORT.TXT", "REPORT.TXT"},
        {"report.txt", "REPORT.TXT"},
        {"Z-NEWS.403", "Z-NEWS.403"},
        {"B3CM+1.INS", "B3CM_1.INS"},
        {"\xC2\xB3"
         "CM+1.IN\xD3",
         "B3CM_1.INS"},
        {"DPINST.M\xC1"
         "C",
         "DPINST.MAC"},
        // The same characters give what they give in a library.
        {"SIG/M.CMD", "SIG_M.CMD"},
        {"CON.CZD", "CON_.CZD"},
        {"con.txt", "CON_.TXT"},
        {"PRN", "PRN_"},
        {"../../etc/passwd", "_.___"},
        // '\' and ':' separate a path; its last part is the name.
        {"B:REPORT.TXT", "REPORT.TXT"},
        {"C:\\DOS\\COMMAND.COM", "COMMAND.COM"},
        {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"NUL\\CON.TXT", "CON_.TXT"},
        {"A.B:C.TXT", "C.TXT"},
        // What follows the extension is no part of the name.
        {"MSG/TAIL.   [04/17/87]", "MSG_TAIL"},
        {"COCONUT.TXT\x01\x19\x91\x02\x14\x12\x30", "COCONUT.TXT"},
        {"NOTES.DOC [C:\\WORK\\A.TXT]", "NOTES.DOC"},
        {"NOTES.DO[v1.2]", "NOTES.DO"},
        {"A.TXT.", "A.TXT"},
        {"LONGFILENAME.TEXT", "LONGFILE.TEX"},
        {"README [v1.2]", "README"},
        {"README\x01\x19\x91", "README"},
        {"FOO     .TXT", "FOO.TXT"},
        // Dots: the first one after the name's first character begins the
        // extension; the others become '_'.
        {"A..TXT", "A._TX"},
        {".PROFILE", "_PROFILE"},
        {"A.B.C", "A.B_C"},
        {"A.", "A"},
        {"A B", "A_B"},
        {"A*B.TXT", "A_B.TXT"},
        {"A\xFF.TXT", "A_.TXT"},
        {"\x82T\x82.TXT", "_T_.TXT"},
        // Nothing to name a file with.
        {"", ""},
        {".", ""},
        {"..", ""},
        {"...", ""},
        {"C:", ""},
        {"A:B:", ""},
        {"C:\\..", ""},
        {"..\\..\\", ""},
        {"  .TXT", ""},
        {"[comment]", ""},
        {"\x01X.TXT", ""},
    };
    for (const NameCase& c : cases)
        expect_usable(c, StoredIn::kCompressedFile);
}

}  // namespace
}  // namespace filecaddy::codecs
