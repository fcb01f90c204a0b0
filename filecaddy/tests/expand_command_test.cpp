// expand_command_test.cpp -- crunched and CrLZH files wherever squeezed
// files are expanded: Q U and Q R in the list, and the front's --expand, through the
// real program, with the files on disk checked afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/testing/crlzh_testing.h"
#include "filecaddy/testing/crunch_testing.h"
#include "filecaddy/tests/core_support.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy_test {
namespace {

using filecaddy::crunch::testing::crunch_new;
using filecaddy::crunch::testing::new_crunched_file;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;
using ::testing::HasSubstr;

// Directory iteration comes in no promised order, so the names are sorted to let callers compare
// against a literal list. An equal list also proves that nothing else was written, which a check
// for single files would miss.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a fixture by name. The callers make sure that the fixture is present first.
std::string era(const std::string& name) {
    return read_file(test_support::era_fixture(name));
}

// Each test gets its own pair of empty directories, since gtest builds a new fixture object for
// each one. Sources go on drive C and the answers name drive B, so results never mix with their
// inputs.
class ExpandCommand : public ::testing::Test {
  protected:
    // Every call is a new session, but the directories outlive it: a second call in the same test
    // sees the files that the first one left on B.
    std::string run(const std::string& keys) {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}}, "C:\\");
    }
    TempDir c_;
    TempDir b_;
};

// Both formats go through one walk, and the word before the colon tells which decoder ran: UNCR or
// USQ.
TEST_F(ExpandCommand, UnsqueezeExpandsCrunchedFilesWithTheirOwnProgressLine) {
    const std::string plain = filecaddy::squeeze::testing::text_like(6000, 8);
    write_file(c_ / "NOTES.DZC", crunch_new(plain, "NOTES.DOC"));
    write_file(c_ / "PLAIN.SQZ",
               filecaddy::squeeze::testing::squeeze_bytes("sq", "PLAIN.TXT").bytes);
    std::string screen = run("MT*.*\rQUB:\rT");
    EXPECT_NE(screen.find("UNCR: NOTES.DZC  ->  NOTES.DOC"), std::string::npos) << screen;
    EXPECT_NE(screen.find("USQ: PLAIN.SQZ  ->  PLAIN.TXT"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, "\a"), 0) << screen;
    // Compared with == inside EXPECT_TRUE so that a failure does not print both 6000-character
    // texts.
    EXPECT_TRUE(read_file(b_ / "NOTES.DOC") == plain);
    EXPECT_EQ(read_file(b_ / "PLAIN.TXT"), "sq");
}

// The middle letter of the extension decides the direction for each file: TZT is expanded, while
// TXT is squeezed and becomes TQT. The arrows differ too, "->" for expanding and "-->" for
// squeezing.
TEST_F(ExpandCommand, ReverseTakesQZAndYAsCompressed) {
    write_file(c_ / "A.TZT", crunch_new("crunched", "A.TXT"));
    write_file(c_ / "B.TXT", "plain");
    std::string screen = run("MT*.*\rQRB:\rT");
    EXPECT_NE(screen.find("UNCR: A.TZT  ->  A.TXT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SQ: B.TXT  -->  B.TQT"), std::string::npos) << screen;
    EXPECT_EQ(read_file(b_ / "A.TXT"), "crunched");
    EXPECT_TRUE(file_exists(b_ / "B.TQT"));
}

// A damaged crunched file keeps what decoded, says so as a checksum error
// does, and stops the walk; a refused one lets it go on.
TEST_F(ExpandCommand, DamagedAndRefusedFilesBehaveAsSqueezedOnesDo) {
    // The codes for A and B decode before 300 breaks the stream, so exactly "AB" must remain on
    // disk.
    write_file(c_ / "BAD.DZC", new_crunched_file("BAD.DOC", {'A', 'B', 300, 256}, ""));
    // The length is given because the bytes contain zeros: without it the string would end after
    // L.DOC, at 7 bytes instead of 12. The 0x30 bytes are hex escapes because a plain 0 after \0
    // would be read as part of the octal escape.
    write_file(c_ / "LATER.DZC", std::string("\x76\xFE"
                                             "L.DOC\0\x30\x30\0\0",
                                             12));
    write_file(c_ / "NEXT.DZC", crunch_new("next", "NEXT.DOC"));
    std::string screen = run("MT*.*\rQUB:\rT");
    EXPECT_NE(screen.find("UNCR: BAD.DZC  ->  BAD.DOC" +
                          alert("There Was A CRC Error. The Unsqueezed File May Be Damaged.")),
              std::string::npos)
        << screen;
    EXPECT_EQ(read_file(b_ / "BAD.DOC"), "AB");
    // This shows that the walk stopped, provided BAD.DZC is reached before NEXT.DZC; a rename must
    // keep that order.
    EXPECT_FALSE(file_exists(b_ / "NEXT.DOC"));
    // The first session ended its walk at the damaged file, so the refusal needs a session of its
    // own. Assigning to screen again keeps the earlier alert out of this check.
    screen = run("+QUB:\r");
    EXPECT_NE(screen.find(alert("File Cannot Be Squeezed With This UTILITY. .")), std::string::npos)
        << screen;
}

TEST_F(ExpandCommand, EraCrunchedAndCrlzhFilesExpand) {
    struct Case {
        const char* file;
        const char* word;
        const char* output;
        bool good;
    };
    // The output name is the one stored in the file, not one derived from the extension:
    // MSGTAIL.ZZZ gives MSG_TAIL. A row with good set to false must report a CRC error and still
    // leave its output.
    const Case cases[] = {
        {"VOL-2.DZC", "UNCR", "VOL-2.DOC", true},    {"MSGTAIL.ZZZ", "UNCR", "MSG_TAIL", true},
        {"CHAR.DZF", "UNCR", "CHAR.DEF", false},     {"QTZP.DYC", "LZH", "QTZP.DOC", true},
        {"COCONUT.TYT", "LZH", "COCONUT.TXT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An absent fixture skips just its own row; the others still run.
        if (!test_support::era_fixture_present(c.file)) continue;
        // New drives for each row, so that the listing of B below can hold one name only.
        TempDir drive_c, drive_b;
        write_file(drive_c / c.file, era(c.file));
        std::string screen = run_to_exit(
            "QUB:\r", {{"DOSDRIVE_C", drive_c.path()}, {"DOSDRIVE_B", drive_b.path()}}, "C:\\");
        EXPECT_NE(screen.find(std::string(c.word) + ": " + c.file + "  ->  " + c.output),
                  std::string::npos)
            << screen;
        EXPECT_EQ(names_in(drive_b.path()), std::vector<std::string>{c.output});
        // Checks both directions at once: for CHAR.DZF the message is found, the left side is
        // false and equals good; for the other rows it must be absent.
        EXPECT_EQ(screen.find("CRC Error") == std::string::npos, c.good) << screen;
    }
}

TEST(CommandLineExpand, ExpandsEveryFormatAndSaysWhatIsWrong) {
    TempDir dir, out;
    const std::string plain = filecaddy::squeeze::testing::text_like(4000, 2);
    write_file(dir / "GOOD.DZC", crunch_new(plain, "GOOD.DOC"));
    write_file(dir / "SQ.TQT", filecaddy::squeeze::testing::squeeze_bytes("sq", "SQ.TXT").bytes);
    write_file(dir / "BAD.DZC", new_crunched_file("BAD.DOC", {'A', 'B', 300, 256}, ""));
    write_file(dir / "LATER.DZC", std::string("\x76\xFE"
                                              "L.DOC\0\x30\x30\0\0",
                                              12));
    write_file(dir / "TEXT.TXT", "plain text");
    using filecaddy::crlzh::Version;
    const std::string lzh = filecaddy::crlzh::testing::crlzh_file(plain, Version::k1, "LZ.DOC");
    write_file(dir / "LZ.DYC", lzh);
    // Cut to half the length of the other CrLZH file, which holds the same text. That leaves
    // enough to decode over 1000 characters but not all 4000.
    write_file(dir / "CUT.DYC", filecaddy::crlzh::testing::crlzh_file(plain, Version::k2, "CUT.DOC")
                                    .substr(0, lzh.size() / 2));
    // Both spellings must behave alike. Each pass has its own target, so the second cannot pass on
    // files left by the first.
    for (const char* option : {"--expand", "--unsqueeze"}) {
        SCOPED_TRACE(option);
        TempDir target;
        RunResult result = filecaddy_with({option, dir / "GOOD.DZC", dir / "SQ.TQT",
                                           dir / "BAD.DZC", dir / "LATER.DZC", dir / "TEXT.TXT",
                                           dir / "LZ.DYC", dir / "CUT.DYC", "-o", target.path()});
        // One bad input is enough for exit code 1, yet the remaining files are still handled:
        // LZ.DYC comes after three failures and is expanded in full.
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(read_file(target / "GOOD.DOC") == plain);
        EXPECT_TRUE(read_file(target / "LZ.DOC") == plain);
        const std::string cut = read_file(target / "CUT.DOC");
        // The size is tested first, then only the first 1000 characters are compared; what was
        // decoded close to the cut is left open.
        EXPECT_TRUE(cut.size() > 1000 && cut.size() < plain.size() &&
                    plain.compare(0, 1000, cut, 0, 1000) == 0);
        EXPECT_THAT(result.errors, HasSubstr("CUT.DYC: damaged: " + target.path() +
                                             "/CUT.DOC holds what decoded before the damage"));
        EXPECT_EQ(read_file(target / "SQ.TXT"), "sq");
        EXPECT_EQ(read_file(target / "BAD.DOC"), "AB");
        EXPECT_THAT(result.errors, HasSubstr("BAD.DZC: damaged: " + target.path() +
                                             "/BAD.DOC holds what decoded before the damage"));
        EXPECT_THAT(result.errors, HasSubstr("LATER.DZC: made by a later version of the format"));
        EXPECT_THAT(result.errors, HasSubstr("TEXT.TXT: not a squeezed, crunched or CrLZH file"));
        // Seven inputs give five outputs: damaged files keep what decoded, while the refused
        // LATER.DZC and TEXT.TXT create nothing.
        EXPECT_EQ(names_in(target.path()),
                  (std::vector<std::string>{"BAD.DOC", "CUT.DOC", "GOOD.DOC", "LZ.DOC", "SQ.TXT"}));
    }
}

TEST(CommandLineExpand, LibraryExtractExpandsCompressedMembers) {
    TempDir dir, out;
    const std::string plain = filecaddy::squeeze::testing::text_like(3000, 4);
    write_file(dir / "NOTE.DZC", crunch_new(plain, "NOTE.DOC"));
    write_file(dir / "SQ.TQT", filecaddy::squeeze::testing::squeeze_bytes("sq", "SQ.TXT").bytes);
    write_file(dir / "PLAIN.TXT", "as it is");
    // An ASSERT, because without the library nothing below has a meaning.
    ASSERT_EQ(filecaddy_with({"--lbr", "add", dir / "L.LBR", dir / "NOTE.DZC", dir / "SQ.TQT",
                              dir / "PLAIN.TXT"})
                  .exit_code,
              0);
    RunResult result =
        filecaddy_with({"--lbr", "extract", dir / "L.LBR", "--expand", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"NOTE.DOC", "PLAIN.TXT", "SQ.TXT"}));
    EXPECT_TRUE(read_file(out / "NOTE.DOC") == plain);
    EXPECT_EQ(read_file(out / "SQ.TXT"), "sq");
    // A member is whole records: the text keeps its padding.
    EXPECT_EQ(read_file(out / "PLAIN.TXT").substr(0, 8), "as it is");
    // --expand before --lbr says the same; with another action it is refused.
    TempDir again;
    EXPECT_EQ(filecaddy_with({"--expand", "--lbr", "extract", dir / "L.LBR", "-o", again.path()})
                  .exit_code,
              0);
    EXPECT_EQ(names_in(again.path()), names_in(out.path()));
    result = filecaddy_with({"--lbr", "list", dir / "L.LBR", "--expand"});
    // A refused combination of options exits with 2, unlike the 1 that damaged input gives.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.errors, HasSubstr("--expand with --lbr is for extract"));
}

TEST(CommandLineExpand, EraLibraryMembersExpand) {
    // Skips the whole test when the library is absent, as it has no other input.
    SKIP_WITHOUT_ERA_FIXTURE("DBCONV.LBR");
    TempDir out;
    RunResult result = filecaddy_with({"--lbr", "extract", test_support::era_fixture("DBCONV.LBR"),
                                       "--expand", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    // The order is by byte value, as names_in sorts: the underscore (0x5F) comes after V (0x56),
    // which puts CON_.CMD last.
    EXPECT_EQ(names_in(out.path()),
              (std::vector<std::string>{"CONFIELD.CMD", "CONFILE.CMD", "CONGEN.CMD", "CONVERT.DOC",
                                        "CON_.CMD"}));
}

}  // namespace
}  // namespace filecaddy_test
