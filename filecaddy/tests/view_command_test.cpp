// view_command_test.cpp -- the V and W commands through the real program:
// paging keys, the line filter, the end of a file, long lines, directory
// listings, real WordStar documents and a file full of terminal escapes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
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

using test_support::read_file;
using test_support::write_file;

const std::string kKeyHelp =
    alert("Press Space Bar To View Next Page, ESC To Quit, Any Other Key For Next Line");
const std::string kEndOfFile = alert("End Of File.");
const std::string kEsc = "\x1B";

// What the viewer showed: from the key help to the pointer line after it.
std::string viewed_part(const std::string& shown) {
    const size_t begin = shown.find(kKeyHelp);
    if (begin == std::string::npos) return "";
    const size_t start = begin + kKeyHelp.size();
    const size_t end = shown.find("\n1    C:", start);
    return shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string numbered_lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i)
        text += "Line " + std::to_string(100 + i) + "\n";
    return text;
}

class ViewCommand : public ::testing::Test {
  protected:
    // Runs FILECADDY in `start` with `keys`, then X.
    std::string run(const std::string& keys, const std::string& start = "C:\\") {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}}, start);
    }

    TempDir c_;
};

TEST_F(ViewCommand, PagingKeys) {
    write_file(c_ / "TEXT.TXT", numbered_lines(1, 30));
    struct Case {
        const char* name;
        std::string keys;
        int last_line;  // the last line shown
        bool ended;     // "End Of File." shown
    };
    const Case cases[] = {
        {"first page", "V" + kEsc, 21, false},
        {"another key shows one line", "VQ" + kEsc, 22, false},
        {"two lines", "VQ\r" + kEsc, 23, false},
        {"space shows the rest and the end", "V " + kEsc, 30, true},
        {"keys after the end do nothing", "V  Q " + kEsc, 30, true},
    };
    for (const Case& c : cases) {
        const std::string viewed = viewed_part(run(c.keys));
        EXPECT_EQ(viewed.rfind(numbered_lines(1, c.last_line), 0), 0u) << c.name << "\n" << viewed;
        EXPECT_EQ(viewed.find("Line " + std::to_string(101 + c.last_line)), std::string::npos)
            << c.name;
        EXPECT_EQ(count_of(viewed, kEndOfFile), c.ended ? 1 : 0) << c.name;
    }
}

TEST_F(ViewCommand, LineFilterAndLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        const char* key;  // V or W
        std::string shown;
    };
    const std::string long_line(100, 'x');
    const Case cases[] = {
        {"tab first", "\tX\n", "V", "         X\n" + kEndOfFile},
        {"tab at 5", "abcde\tY\n", "V", "abcde    Y\n" + kEndOfFile},
        {"V keeps bit 7", "\xE5t\n", "V", "\xE5t\n" + kEndOfFile},
        {"W clears bit 7",
         "\xE5t\xA0"
         "a\n",
         "W", "et a\n" + kEndOfFile},
        {"carriage returns dropped", "one\r\ntwo\r\n", "V", "one\ntwo\n" + kEndOfFile},
        {"Ctrl-Z ends the file", "last\n\x1A\x1A\x1Ajunk", "V", "last\n" + kEndOfFile},
        {"last line without a line feed", "a\nb", "V", "a\nb" + kEndOfFile},
        {"a long line is two page lines", long_line + "\n", "V", long_line + "\n" + kEndOfFile},
        {"empty file", "", "V", kEndOfFile},
    };
    for (const Case& c : cases) {
        write_file(c_ / "TEXT.TXT", c.file);
        EXPECT_EQ(viewed_part(run(c.key + kEsc)), c.shown) << c.name;
    }
}

TEST_F(ViewCommand, ALongLineTakesTwoLinesOfThePage) {
    // 100 bytes are read as 79 and 21: the page of 21 lines ends at Line 120.
    write_file(c_ / "TEXT.TXT", std::string(100, 'x') + "\n" + numbered_lines(2, 30));
    const std::string viewed = viewed_part(run("V" + kEsc));
    EXPECT_NE(viewed.find("Line 120\n"), std::string::npos) << viewed;
    EXPECT_EQ(viewed.find("Line 121"), std::string::npos) << viewed;
}

TEST_F(ViewCommand, ADirectoryEntryListsItsNames) {
    write_file(c_ / "ONE.TXT", "1");
    write_file(c_ / "TWO.TXT", "2");
    mkdir((c_ / "SUBDIR").c_str(), 0755);
    write_file(c_ / "SUBDIR/INNER1.DAT", "a");
    write_file(c_ / "SUBDIR/INNER2.DAT", "b");
    struct Case {
        const char* name;
        std::string start;
        std::string keys;  // the listing reads one waiting key per name
        const char* heading;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a subdirectory",
         "C:\\",
         " V~~~~",
         "Directory Of C:\\SUBDIR\n",
         {"INNER1.DAT", "INNER2.DAT"}},
        {"dot", "C:\\SUBDIR", "V~~~~", "Directory Of C:\\SUBDIR\n", {"INNER1.DAT", "INNER2.DAT"}},
        {"dot dot", "C:\\SUBDIR", " V~~~", "Directory Of C:\n", {"ONE.TXT", "SUBDIR", "TWO.TXT"}},
    };
    for (const Case& c : cases) {
        const std::string shown = run(c.keys, c.start);
        const size_t heading =
            shown.find(std::string("\nPress ESC Anytime To Abort List. .\n\n") + c.heading);
        ASSERT_NE(heading, std::string::npos) << c.name << "\n" << shown;
        for (const auto& name : c.names) {
            EXPECT_NE(shown.find(name, heading), std::string::npos) << c.name << ": " << name;
        }
    }
}

TEST_F(ViewCommand, TheListAndItsMarksComeBackAfterADirectoryListing) {
    write_file(c_ / "ONE.TXT", "1");
    write_file(c_ / "TWO.TXT", "22");
    mkdir((c_ / "SUBDIR").c_str(), 0755);
    write_file(c_ / "SUBDIR/INNER1.DAT", "a");
    // MULTI-FILE, tag both files, Space to SUBDIR, V; the listing of its
    // three names takes the next three keys, then Space moves the pointer on
    // to TWO.TXT.
    const std::string shown = run("MT*.*\r V~~~ ");
    const size_t listing = shown.find("Directory Of C:\\SUBDIR\n");
    ASSERT_NE(listing, std::string::npos) << shown;
    const size_t last_line = shown.rfind("\n3    C:TWO.TXT");
    ASSERT_NE(last_line, std::string::npos) << shown;
    EXPECT_GT(last_line, listing);
    EXPECT_NE(shown.find("(     2) M *: ", last_line), std::string::npos)
        << shown.substr(last_line);
    // The pointer line after the listing is SUBDIR's again.
    EXPECT_NE(shown.find("\n2    C:SUBDIR", listing), std::string::npos);
}

TEST_F(ViewCommand, EscStopsADirectoryListing) {
    mkdir((c_ / "SUBDIR").c_str(), 0755);
    write_file(c_ / "SUBDIR/INNER1.DAT", "a");
    const std::string shown = run("V" + kEsc);
    const size_t listing = shown.find("Directory Of C:\\SUBDIR\n");
    ASSERT_NE(listing, std::string::npos) << shown;
    EXPECT_EQ(shown.find("INNER1.DAT", listing), std::string::npos) << shown;
}

TEST_F(ViewCommand, AFileThatCannotBeOpenedRereadsTheDirectory) {
    write_file(c_ / "TEXT.TXT", "x");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c_.path()}};
    auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(session.wait_for("C:TEXT.TXT"));
    ASSERT_EQ(std::remove((c_ / "TEXT.TXT").c_str()), 0);
    session.type("V");
    EXPECT_TRUE(session.wait_for("You Have Changed Diskettes.. Re-Reading Directory.."));
    EXPECT_TRUE(session.wait_for("No Files."));
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1);
}

// The era's WordStar documents: W shows them as plain text, V as they are.
TEST_F(ViewCommand, WordStarDocumentsOfTheEra) {
    for (const char* name : {"MDMERR.WS", "README.ART"}) {
        SKIP_WITHOUT_ERA_FIXTURE(name);
        const std::string document = read_file(test_support::era_fixture(name));
        TempDir c;
        write_file(c / name, document);
        auto view = [&](const std::string& keys) {
            return viewed_part(run_to_exit(keys, {{"DOSDRIVE_C", c.path()}}));
        };
        // Space pages through the whole document.
        const std::string plain = view("W" + std::string(20, ' ') + kEsc);
        const std::string raw = view("V" + std::string(20, ' ') + kEsc);
        ASSERT_NE(plain.find(kEndOfFile), std::string::npos) << name;
        for (unsigned char c : plain)
            EXPECT_LT(c, 0x80) << name;
        EXPECT_NE(raw.find_first_of("\x8D\xA0"), std::string::npos) << name;
    }
}

// A file holding terminal control sequences, viewed in a real terminal: none
// of its sequences reaches the terminal as such.
TEST(ViewInTerminal, EscapeSequencesInAFileNeverReachTheTerminal) {
    TempDir c;
    const std::string sequences[] = {
        "\x1B[2J",           // clear the screen
        "\x1B]0;owned\x07",  // set the window title
        "\x1B[?1049h",       // alternate screen
        "\x1B"
        "c",  // reset the terminal
        "\x9B"
        "31m",  // a C1 control sequence introducer
    };
    std::string file = "visible text\n";
    for (const auto& s : sequences)
        file += s + "\n";
    write_file(c / "ESC.TXT", file);
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c.path()}};
    const auto result = test_support::run_in_pty(
        test_support::program_path("filecaddy"),
        {{"C:ESC.TXT", "V"}, {"End Of File.", "\x1B"}, {"C:ESC.TXT", "X", true}}, options);
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("visible text"), std::string::npos);
    EXPECT_NE(result.output.find("owned"), std::string::npos);
    for (const auto& s : sequences) {
        EXPECT_EQ(result.output.find(s), std::string::npos) << "sequence reached the terminal";
    }
}

}  // namespace
}  // namespace filecaddy_test

namespace filecaddy_test {
namespace {

// A CrLZH file of `plain` that ends before its end code.
std::string cut_crlzh_file(const std::string& name, const std::string& plain) {
    filecaddy::crlzh::testing::FileWriter writer(filecaddy::crlzh::Version::k1, name);
    for (char c : plain)
        writer.byte(static_cast<uint8_t>(c));
    return writer.unfinished();
}

// A compressed file shows its plain text, the name stored in it first; a
// damaged one shows what decoded and then says it is damaged.  Texts longer
// than one block of the reader come out whole.
TEST_F(ViewCommand, CompressedFilesShowTheirPlainText) {
    const std::string text = numbered_lines(1, 12);
    const std::string long_text = filecaddy::squeeze::testing::text_like(150000, 6);
    std::string long_squeezed =
        filecaddy::squeeze::testing::squeeze_bytes(long_text, "L.TXT").bytes;
    struct Case {
        const char* name;
        std::string file;
        std::string shown;  // the text after the first line
        const char* first_line;
        bool damaged;
    };
    const Case cases[] = {
        {"S.TQT", filecaddy::squeeze::testing::squeeze_bytes(text, "S.TXT").bytes, text,
         "Stored Name: S.TXT\n", false},
        {"C.TZT", filecaddy::crunch::testing::crunch_new(text, "C.TXT"), text,
         "Stored Name: C.TXT\n", false},
        {"D.TZT",
         filecaddy::crunch::testing::new_crunched_file("D.TXT", {'A', 'B', '\n', 300, 256}, ""),
         "AB\n", "Stored Name: D.TXT\n", true},
        {"L.TYT",
         filecaddy::crlzh::testing::crlzh_file(text, filecaddy::crlzh::Version::k2, "L.TXT"), text,
         "Stored Name: L.TXT\n", false},
        {"M.TYT", cut_crlzh_file("M.TXT", "AB\n"), "AB\n", "Stored Name: M.TXT\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir drive;
        write_file(drive / c.name, c.file);
        const std::string viewed =
            viewed_part(run_to_exit("V " + kEsc, {{"DOSDRIVE_C", drive.path()}}, "C:\\"));
        EXPECT_EQ(viewed.rfind(c.first_line + c.shown, 0), 0u) << viewed;
        EXPECT_EQ(count_of(viewed, alert("The Compressed File Is Damaged: Only What Decoded Is "
                                         "Shown.") +
                                       kEndOfFile),
                  c.damaged ? 1 : 0)
            << viewed;
    }
    TempDir drive;
    write_file(drive / "L.TQT", long_squeezed);
    std::string keys = "V";
    for (int i = 0; i < 200; ++i)
        keys += " ";
    const std::string viewed =
        viewed_part(run_to_exit(keys + kEsc, {{"DOSDRIVE_C", drive.path()}}, "C:\\"));
    // The text's last line, from beyond the second block of the reader.
    const std::string last_line = long_text.substr(long_text.rfind("\r\n") + 2);
    EXPECT_EQ(count_of(viewed, kEndOfFile), 1);
    EXPECT_NE(viewed.find("\n" + last_line + kEndOfFile), std::string::npos) << last_line;
}

TEST_F(ViewCommand, EraCompressedFilesShowTheirText) {
    const std::pair<const char*, const char*> cases[] = {
        {"VOL-2.DZC", "Stored Name: VOL-2.DOC\nVOL-2 is a CP/M utility that will allow you"},
        {"QTZP.DYC", "Stored Name: QTZP.DOC\nThese two files: ZSM and ZPATCH are needed"},
    };
    for (const auto& [file, opening] : cases) {
        SCOPED_TRACE(file);
        if (!test_support::era_fixture_present(file)) continue;
        TempDir drive;
        write_file(drive / file, read_file(test_support::era_fixture(file)));
        const std::string viewed =
            viewed_part(run_to_exit("V" + kEsc, {{"DOSDRIVE_C", drive.path()}}, "C:\\"));
        EXPECT_EQ(viewed.rfind(opening, 0), 0u) << viewed;
    }
}

}  // namespace
}  // namespace filecaddy_test
