// The byte rules of the Xywrite converters, on memory, fed whole and cut at
// every position.
#include "konva/convert/xywrite/xywrite_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "konva/testing/convert_test_support.h"

namespace konva::xywrite {
namespace {

using konva::testing::Case;
using konva::testing::check;
using konva::testing::expect_same_in_pieces;
using konva::testing::shown;

// ---------------------------------------------------------------- WordStar to Xywrite

struct TabCase : Case {
    // Follows the base in the braces: the inner braces fill Case, the number after them is the
    // width in columns, as in {{name, source, expected}, 5}. A width of 0 means that runs of
    // blanks are kept.
    uint8_t tab_width;
};

// Empty on purpose: the fixture only ties the parameter type to the suite.
class WordStarToXywriteTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(WordStarToXywriteTest, Converts) {
    const TabCase& c = GetParam();
    // The rules are handed over as a maker, so each call yields a machine in its start state. One
    // shared machine would carry its modes, column and open blank run from one feeding into the
    // next.
    check(
        [&] {
            WordStarToXywrite rules;
            // Needed because a default-built machine has a width of 5, whatever the case asks for.
            rules.reset(c.tab_width);
            return rules;
        },
        c);
}

// Tabs come from column plus run, divided by the width. Five blanks at column 1 reach 6, and 6 / 5
// gives one tab; two at column 8 reach 10, two tabs. With width 9, two blanks reach 3, short of a
// stop, so the remainder of three blanks is written. A run still open at the end of the source is
// never written. After 255 characters the column has wrapped to 0, and the dot stays text because
// a separate flag marks the line start. Literals are split where a hex digit such as B would
// otherwise join the \x escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordStarToXywriteTest,
    ::testing::Values(
        TabCase{{"bold toggles",
                 "Hi\x02"
                 "B\x02",
                 "Hi\xAE"
                 "MDBO\xAF"
                 "B\xAE"
                 "MDNM\xAF"},
                5},
        TabCase{{"each mode its own flag",
                 "\x13u\x14s\x16"
                 "d\x16\x14\x13",
                 "\xAE"
                 "MDUL\xAF"
                 "u\xAE"
                 "MDSU\xAF"
                 "s\xAE"
                 "MDSD\xAF"
                 "d"
                 "\xAE"
                 "MDNM\xAF\xAE"
                 "MDNM\xAF\xAE"
                 "MDNM\xAF"},
                5},
        TabCase{{"five blanks at a line start: one tab", "     x", "\tx"}, 5},
        TabCase{{"two blanks at column 8: two tabs", "abcdefg  x", "abcdefg\t\tx"}, 5},
        TabCase{{"short of the first stop: the remainder in blanks", "  x", "   x"}, 9},
        TabCase{{"one blank stays", "a b", "a b"}, 5},
        TabCase{{"tab width 0 keeps the run", "a   b", "a   b"}, 0},
        TabCase{{"soft return and soft space vanish",
                 "spaces\x8D\x0Asoft a\xA0"
                 "b",
                 "spacessoft ab"},
                5},
        TabCase{{"hard return", "one\r\ntwo", "one\r\ntwo"}, 5},
        TabCase{{"dot commands at a line start", ".op\r\n.pa\r\nText\r\n.x\r\n", "Text\r\n"}, 5},
        TabCase{{"a dot elsewhere is text", "a.b\r\n", "a.b\r\n"}, 5},
        TabCase{{"controls and bit 7", "a\tb\x1A\x1F\xE3", "abc"}, 5},
        TabCase{{"a trailing run of blanks is left open", "ab   ", "ab"}, 5},
        // The column counts modulo 256, but a dot after 255 characters is
        // still in the middle of the line.
        TabCase{{"dot after 255 characters", std::string(255, 'x') + ".y",
                 std::string(255, 'x') + ".y"},
                5}));

// The first document ends in mid-line with bold on. Without the reset, the second one's \x02 would
// write the "NM" command and its dot would be text. After it, \x02 opens bold and, as a print
// control does not end the line start, ".x" is dropped as a dot command.
TEST(WordStarToXywrite, ResetForgetsModesAndColumn) {
    WordStarToXywrite rules;
    rules.reset(5);
    konva::testing::MemoryOut out;
    std::string first = "abc\x02";
    rules.feed(konva::testing::data_of(first), konva::testing::data_of(first) + first.size(), out);
    rules.reset(5);
    // Drops the output of the first document, so that only the second is compared.
    out.bytes.clear();
    std::string second = "\x02.x";
    rules.feed(konva::testing::data_of(second), konva::testing::data_of(second) + second.size(),
               out);
    EXPECT_EQ(shown(out.bytes), shown("\xAE"
                                      "MDBO\xAF"));
}

// ---------------------------------------------------------------- Xywrite to WordStar

std::string words(int from, int to) {
    // Words `from` up to but not including `to`, each one letter five times over, so a break in
    // the wrong place shows which word it hit. Eleven words make 11 * 5 + 10 = 65 characters.
    std::string s;
    for (int i = from; i < to; ++i) {
        // With no blank at either end, words(0, 11) + break + words(11, 20) is words(0, 20) with
        // exactly one blank replaced by the break.
        if (!s.empty()) s += ' ';
        s += std::string(5, static_cast<char>('a' + i));
    }
    return s;
}

class XywriteToWordStarTest : public ::testing::TestWithParam<Case> {};

TEST_P(XywriteToWordStarTest, Converts) {
    // No reset is needed: a default-built reader has the same state as reset() gives.
    check([] { return XywriteToWordStar{}; }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XywriteToWordStarTest,
    ::testing::Values(Case{"commands",
                           "a\xAE\xAF"
                           "bc\xAE"
                           "MDBO\xAF"
                           "d\xAE"
                           "MDNM\xAF"
                           "e",
                           "abc\x02"
                           "d\x02"
                           "e"},
                      Case{"normal closes the first mode on",
                           "\xAE"
                           "MDBO\xAF\xAE"
                           "MDUL\xAF"
                           "x\xAE"
                           "MDNM\xAF"
                           "y\xAE"
                           "MDNM\xAF\xAE"
                           "MDNM\xAF",
                           "\x02\x13x\x02y\x13"},
                      Case{"sub and superscript",
                           "\xAE"
                           "MDSU\xAF"
                           "1\xAE"
                           "MDSD\xAF"
                           "2",
                           "\x14"
                           "1\x16"
                           "2"},
                      Case{"a mismatch skips to the closing mark",
                           "\xAE"
                           "MDBX\xAF\xAE"
                           "LM5\xAF"
                           "x",
                           "x"},
                      Case{"twenty words wrap after the 65th character", words(0, 20),
                           words(0, 11) + "\x8D\x0A" + words(11, 20)},
                      Case{"the first line counts from 0", std::string(64, 'x') + " y z",
                           std::string(64, 'x') + " y\x8D\x0Az"},
                      Case{"later lines count from 1, line feeds do not count",
                           "a\r\n" + std::string(63, 'x') + " y z",
                           "a\r\n" + std::string(63, 'x') + " y\x8D\x0Az"},
                      Case{"the wrap state outlasts a line without a blank",
                           std::string(70, 'x') + "\r\nnext word",
                           std::string(70, 'x') + "\r\nnext\x8D\x0Aword"},
                      Case{"a command in the wrap state",
                           std::string(65, 'x') + "\xAE"
                                                  "MDBO\xAF a",
                           std::string(65, 'x') + "\x02\x8D\x0A"
                                                  "a"},
                      Case{"bit 7 is kept", "\xE9t\xE9", "\xE9t\xE9"},
                      Case{"the end-of-file mark ends the source",
                           "ab\x1A"
                           "cd",
                           "ab"},
                      Case{"also inside a command",
                           "ab\xAE"
                           "MD\x1A\xAF"
                           "cd",
                           "ab"},
                      Case{"an unclosed command runs to the end",
                           "ab\xAE"
                           "xyz cd",
                           "ab"}));

// ---------------------------------------------------------------- Xywrite to ASCII

class XywriteToAsciiTest : public ::testing::TestWithParam<Case> {};

TEST_P(XywriteToAsciiTest, Converts) {
    check([] { return XywriteToAscii{}; }, GetParam());
}

// Here the line feed counts too: the carriage return sets the column to 1, the line feed makes it
// 2, and 62 x and a blank reach 65, one x fewer than in the WordStar case. Mode commands vanish
// like the others, and a command in the wrap state leaves that state on, so the blank after it
// still becomes CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, XywriteToAsciiTest,
    ::testing::Values(Case{"commands vanish",
                           "a\xAE"
                           "LM5\xAF"
                           "b\xAE"
                           "MDBO\xAF"
                           "c",
                           "abc"},
                      Case{"twenty words wrap with a hard return", words(0, 20),
                           words(0, 11) + "\r\n" + words(11, 20)},
                      Case{"a line feed counts", "a\r\n" + std::string(62, 'x') + " y z",
                           "a\r\n" + std::string(62, 'x') + " y\r\nz"},
                      Case{"a command in the wrap state",
                           std::string(65, 'x') + "\xAE"
                                                  "LM5\xAF a",
                           std::string(65, 'x') + "\r\na"},
                      Case{"the end-of-file mark ends the source",
                           "ab\x1A"
                           "cd",
                           "ab"},
                      Case{"an unclosed command runs to the end",
                           "ab\xAE"
                           "LM5 cd",
                           "ab"}));

// ---------------------------------------------------------------- ASCII to Xywrite

class AsciiToXywriteTest : public ::testing::TestWithParam<Case> {};

TEST_P(AsciiToXywriteTest, Converts) {
    check([] { return AsciiToXywrite{}; }, GetParam());
}

// A break is decided by the byte after it. In the empty-line case the second CR writes CR LF CR LF
// at once and its own line feed is then dropped as a lone one; the break after b has no byte to
// follow it and is never written. With two empty lines the third CR LF is an ordinary break before
// text, so it vanishes. Joining adds no blank, hence "linetwo".
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiToXywriteTest,
    ::testing::Values(Case{"lines of a paragraph are joined", "line\r\ntwo", "linetwo"},
                      Case{"an empty line ends a paragraph", "a\r\n\r\nb\r\n", "a\r\n\r\nb"},
                      Case{"an indented line starts one", "a\r\n  b", "a\r\n  b"},
                      Case{"two empty lines give one break", "a\r\n\r\n\r\nb", "a\r\n\r\nb"},
                      Case{"the byte after a return is passed over", "a\rxb", "ab"},
                      Case{"a lone line feed vanishes", "a\nb", "ab"},
                      Case{"other bytes are copied", "\x1A\xE9\t", "\x1A\xE9\t"}));

// ---------------------------------------------------------------- long documents

const std::vector<std::string> kPieces = {"word ",
                                          "Th\xE5\xA0 breaku\xF0 o\xE6 ",
                                          "an\xE4 \x8D\n",
                                          "longerword",
                                          " ",
                                          "  ",
                                          "     ",
                                          ".",
                                          "\r\n",
                                          "\r",
                                          "\n",
                                          "\x8D\n",
                                          "\xA0",
                                          "\x02",
                                          "\x13",
                                          "\x14",
                                          "\x16",
                                          "\t",
                                          "\xAE"
                                          "MDBO\xAF",
                                          "\xAE"
                                          "MDNM\xAF",
                                          "\xAE"
                                          "LM5\xAF",
                                          "\xAE",
                                          "\xAF",
                                          "\xE9",
                                          std::string(70, 'x'),
                                          ".pa\r\n"};

// Checks agreement only, not correct output: that is left to the cases above. The short pieces
// make blank runs, line breaks and commands meet in odd orders, and a lone 0xAE opens a command
// that swallows text up to the next 0xAF.
TEST(XywriteRules, LongDocumentsGiveTheSameBytesFedWholeOrByteByByte) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string source = konva::testing::random_document(seed, kPieces, 3000);
        // Puts the seed into a failure message, so the failing document can be built again.
        SCOPED_TRACE(seed);
        // Width 0 takes the path that keeps blank runs; 4 and 5 put the tab stops at different
        // columns.
        for (uint8_t width : {0, 4, 5}) {
            expect_same_in_pieces(
                [width] {
                    WordStarToXywrite rules;
                    rules.reset(width);
                    return rules;
                },
                source);
        }
        // The same mixed source serves every machine, since each must carry its state over a cut
        // whatever the bytes are. No piece holds 0x1A, so neither reader stops early.
        expect_same_in_pieces([] { return XywriteToWordStar{}; }, source);
        expect_same_in_pieces([] { return XywriteToAscii{}; }, source);
        expect_same_in_pieces([] { return AsciiToXywrite{}; }, source);
    }
}

}  // namespace
}  // namespace konva::xywrite
