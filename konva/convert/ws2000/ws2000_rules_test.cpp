// The WordStar 2000 document header, its horizontal-space codes, and the
// byte rules of the readers and writers, on memory, fed whole and cut at
// every position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "konva/convert/engine/converters.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_source.h"
#include "konva/convert/ws2000/ws2000_writer_rules.h"
#include "konva/testing/convert_test_support.h"

namespace konva::ws2000 {
namespace {

using konva::testing::bytes;
using konva::testing::Case;
using konva::testing::check;
using konva::testing::convert_whole;
using konva::testing::expect_same_in_pieces;
using konva::testing::shown;

// The parentheses pick the fill constructor, count first. With braces the two values could be
// taken as a list of characters instead. The cast lets callers write byte values above 0x7F, such
// as 0xFF, as plain ints.
std::string repeat(int value, int count) {
    return std::string(count, static_cast<char>(value));
}

// 13 pairs, 26 bytes. With the 38 bytes 0xFF that follow each copy in the header parts they fill a
// block of 64. It must stay above kHeaderParts, since that table copies it while the globals are
// set up in the order they are written.
const std::string kTabPairs =
    bytes({0x01, 0x41, 0x01, 0x06, 0x01, 0x0B, 0x01, 0x10, 0x01, 0x15, 0x01, 0x1A, 0x01,
           0x1F, 0x01, 0x24, 0x01, 0x29, 0x01, 0x2E, 0x01, 0x33, 0x01, 0x38, 0x01, 0x3D});

// A fresh string on each call, so tests can cut it or append to it freely. Built from the iterator
// range, it takes its length from kHeader and not from a terminating zero.
std::string header() {
    return std::string(kHeader.begin(), kHeader.end());
}

// ---------------------------------------------------------------- the header template

struct HeaderPart {
    // Counted from the start of the header. It must equal the summed sizes of the parts before it:
    // the part at 76 is 4 + 62 + 26 + 38 + 2 = 132 bytes long, so the next one stands at 208.
    size_t offset;
    // Some literals in the table are split after a hex escape. C++ takes as many hex digits as
    // follow, so "\xFF1.00" would read the 1 as part of the escape; a letter from a to f, as in
    // "\x7F" "a66a", has the same effect.
    std::string bytes;
};

// The header laid out part by part, as the format describes it.
const std::vector<HeaderPart> kHeaderParts = {
    {0,
     "\x7F WS2000\xFF"
     "1.00" +
         repeat(0xFF, 4) + " EPSONMX" + repeat(0xFF, 8) + "    102 \x7F"},
    {42, "\n"},
    {43, "\x7F\x1C 0 -1\x1C\x7F"},
    {52, "\n"},
    {53, "\x7Fi 0  0i\x7F"},
    {62, "\x7F^  6^\x7F"},
    {69, "\x7F_  6_\x7F"},
    {76,
     "\x7F[\x01"
     "A" +
         repeat(0xFF, 62) + kTabPairs + repeat(0xFF, 38) + "[\x7F"},
    {208,
     "\x7F"
     "a66a\x7F"},
    {214, "\x7F\\10\\\x7F"},
    {220, "\x7F]10]\x7F"},
    {226,
     "\x7F"
     "b11b\x7F"},
    {232,
     "\x7F"
     "e1e\x7F"},
    {237,
     "\x7F"
     "f1f\x7F"},
    {242, "\x7Fg1g\x7F"},
    {247, "\x7Fv\x7F"},
    {250, "\x7F[" + kTabPairs + repeat(0xFF, 38) + kTabPairs + repeat(0xFF, 38) + "[\x7F"},
};

TEST(Ws2000Header, IsTheTemplatePartByPart) {
    std::string whole;
    for (const HeaderPart& part : kHeaderParts) {
        // Stops the test at the first gap or overlap, because after one every later comparison
        // would look at the wrong place.
        ASSERT_EQ(whole.size(), part.offset) << "parts must follow each other";
        EXPECT_EQ(shown(header().substr(part.offset, part.bytes.size())), shown(part.bytes))
            << "at offset " << part.offset;
        whole += part.bytes;
    }
    // The last part starts at 250 and holds 2 + 64 + 64 + 2 = 132 bytes, which brings the sum to
    // 382.
    EXPECT_EQ(whole.size(), kHeaderBytes);
    // The loop looks at the stretches the parts cover; comparing the whole also catches extra
    // bytes at the end of the template.
    EXPECT_EQ(shown(header()), shown(whole));
    // The short header ends with the 'v' code; the indent byte of format line
    // B is the first byte of its second copy of the tab pairs.
    EXPECT_EQ(header().substr(kShortHeaderBytes - 3, 3), "\x7Fv\x7F");
    // Format line B starts at 250. Its two opening bytes and its first block of 26 + 38 bytes put
    // the second copy of the tab pairs 66 bytes in: 250 + 66 = 316.
    EXPECT_EQ(kFormatLineBOffset + kIndentByteInFormatLine, 316u);
    // format_line_b() further down overwrites this same byte with the paragraph's level. As the
    // template holds 1 here, format_line_b(1) gives the template line unchanged.
    EXPECT_EQ(header()[316], '\x01');
}

// The four codes differ in their fourth and fifth bytes alone. The fourth goes up by 0x44 per
// entry and keeps its low eight bits: entry 4 is 0x45 + 4 * 0x44 = 0x155, so 0x55, and entry 42
// ends at 0x6D in the same way.
TEST(Ws2000Header, HorizontalSpaceEntries) {
    struct Entry {
        int k;
        std::string code;
    };
    const Entry entries[] = {
        {0, bytes({0x7F, 0x02, 0x20, 0x45, 0x01, 0x20, 0x02, 0x7F})},
        {2, bytes({0x7F, 0x02, 0x20, 0xCD, 0x01, 0x20, 0x02, 0x7F})},
        {4, bytes({0x7F, 0x02, 0x20, 0x55, 0x03, 0x20, 0x02, 0x7F})},
        {42, bytes({0x7F, 0x02, 0x20, 0x6D, 0x17, 0x20, 0x02, 0x7F})},
    };
    for (const Entry& e : entries) {
        HorizontalSpaceCode code = horizontal_space_entry(e.k);
        EXPECT_EQ(shown(std::string(code.begin(), code.end())), shown(e.code)) << "entry " << e.k;
    }
    // A tab is the tab byte and entry 4.
    EXPECT_EQ(shown(std::string(kTabCode.begin(), kTabCode.end())), shown("\t" + entries[2].code));
}

// The count is worked out from one byte, the fourth of the eight-byte code. The reader cases below
// use the first four values again inside whole codes, where 0x45, 0x89, 0xCD and 0x11 become one
// to four soft spaces.
TEST(Ws2000Header, ReadingAHorizontalSpaceBack) {
    struct Value {
        uint8_t x;
        int spaces;
    };
    const Value values[] = {
        {0x45, 1},   {0x89, 2}, {0xCD, 3},
        {0x11, 4},   {0x55, 6}, {0x01, 1},  // 0 spaces still writes one
        {0x05, 242},                        // 8-bit arithmetic: -14 + 256
        {0x0D, 19},                         // lo 13 below 12: hi + 16
        {0x22, 0},                          // a low digit that means nothing
    };
    for (const Value& v : values) {
        EXPECT_EQ(horizontal_space_count(v.x), v.spaces) << "x = " << int{v.x};
    }
    // These values fit a search that starts at 0x7F and goes down by 0x22 for each k, modulo 256,
    // with 31 - k / 2 blanks. For k = 1 that is 0x5D and 31 blanks, for k = 2 it is 0x3B and 30.
    // For k = 40 it is 0x7F - 0x550, low byte 0x2F, and 31 - 20 = 11.
    EXPECT_EQ(centring_blanks(0x7F), 31);
    EXPECT_EQ(centring_blanks(0x5D), 31);
    EXPECT_EQ(centring_blanks(0x3B), 30);
    EXPECT_EQ(centring_blanks(0x2F), 11);  // k = 40, the last one tried
    // -1 keeps "no match" apart from a count of blanks. The same byte read as an ordinary space
    // code means 19, but after a centre code it gives nothing, as the case "a value beyond the
    // search" shows.
    EXPECT_EQ(centring_blanks(0x0D), -1);  // k = 41
}

// Where the readers that pass over the header start: after 382 bytes, or
// after 250 for a document with exactly the short header.
TEST(Ws2000Header, TextOffset) {
    struct Source {
        const char* name;
        std::string head;
        // Can lie beyond the bytes given: whatever is not recognised as the short header gets 382,
        // even a source of 100 bytes. What tells the two headers apart is the pair 0x7F '[' at
        // 250, so 252 bytes of the full header are enough for 382.
        size_t offset;
    };
    const Source sources[] = {
        {"the full header", header() + "text", 382},
        {"the short header", header().substr(0, 250) + "text", 250},
        {"the short header alone", header().substr(0, 250), 250},
        {"the short header and a format line", header().substr(0, 252) + "x", 382},
        {"another document", std::string(400, 'x'), 382},
        {"the short header changed", "\x7F WS2001" + header().substr(7, 250), 382},
        {"less than a header", header().substr(0, 100), 382},
    };
    for (const Source& s : sources) {
        // The size is capped at 382 because skip_header() reads no more than kHeaderBytes before
        // it asks for the offset.
        EXPECT_EQ(
            text_offset(konva::testing::data_of(s.head), std::min<size_t>(s.head.size(), 382)),
            s.offset)
            << s.name;
    }
}

// ---------------------------------------------------------------- readers

const std::string kSpace1 = bytes({0x7F, 0x02, 0x20, 0x45, 0x01, 0x20, 0x02, 0x7F});
// Puts a chosen value in the fourth byte and leaves the fifth at 0x01, so it can build codes that
// are no table entry. It is therefore not the same as space_entry() below: entry 4 has 0x55
// followed by 0x03, space_code(0x55) has 0x55 followed by 0x01.
std::string space_code(int x) {
    return bytes({0x7F, 0x02, 0x20, x, 0x01, 0x20, 0x02, 0x7F});
}

class ToWordStarTest : public ::testing::TestWithParam<Case> {};
TEST_P(ToWordStarTest, Converts) {
    // check() gets a function that makes the rules, not one object, because rules carry state from
    // one piece to the next and each run has to be able to start from new ones.
    check([] { return ToWordStar{}; }, GetParam());
}
// This reader passes over unknown bytes inside a code until one means something, so 'q' followed
// by 0x05 still switches bold. Format lines need a rule of their own for that reason: the tab
// pairs contain 0x06, which as a code byte would put out the underline control 0x13. The case with
// header().substr(250) runs the whole 132-byte line B through and expects nothing from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToWordStarTest,
    ::testing::Values(Case{"one soft space", "x" + space_code(0x45) + "y", "x\xA0y"},
                      Case{"two", "x" + space_code(0x89) + "y", "x\xA0\xA0y"},
                      Case{"three", "x" + space_code(0xCD) + "y", "x\xA0\xA0\xA0y"},
                      Case{"four", "x" + space_code(0x11) + "y", "x\xA0\xA0\xA0\xA0y"},
                      Case{"a space code closed early", "x\x7F\x02 \x7Fy", "xy"},
                      Case{"an unknown code byte is passed over", "\x7Fq\x05\x7F", "\x02"},
                      Case{"an empty code",
                           "a\x7F\x7F"
                           "b",
                           "ab"},
                      Case{"modes", "\x7F\x05\x7F\x7F\x06\x7F\x7F\x08\x7F\x7F\x09\x7F",
                           "\x02\x13\x16\x14"},
                      Case{"soft and hard returns",
                           "a\x7F\x03\x7F"
                           "b\nc",
                           "a\x8D\nb\r\nc"},
                      Case{"a tab is a blank", "a\tb", "a b"},
                      Case{"dropped bytes",
                           "a\x7E\x85\r\x1A"
                           "b",
                           "ab"},
                      Case{"a format line", header().substr(250) + "z", "z"},
                      Case{"a centre code means nothing here",
                           "\x7F\x13\x7F"
                           "a",
                           "a"},
                      Case{"the code of a byte 0x7F",
                           "a\x7F\x7E\x7F"
                           "b",
                           "a\x7F"
                           "b"}));

class ToXywriteTest : public ::testing::TestWithParam<Case> {};
TEST_P(ToXywriteTest, Converts) {
    check([] { return ToXywrite{}; }, GetParam());
}
// Here the first byte of a code decides and an unknown one drops the code whole, unlike in the
// WordStar and ASCII readers. Bold uses the same code for on and off, so the rules must remember
// the mode: the first gives MDBO, the second MDNM. A soft return gives no blank, so words on both
// sides of it run together. The format line case takes line A, 132 bytes from offset 76.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToXywriteTest,
    ::testing::Values(Case{"an unknown code is skipped whole",
                           "a\x7Fzz\x7F"
                           "b",
                           "ab"},
                      Case{"an unknown code byte is not passed over",
                           "\x7Fq\x05\x7F"
                           "a",
                           "a"},
                      Case{"bold toggles",
                           "\x7F\x05\x7F"
                           "d\x7F\x05\x7F",
                           "\xAE"
                           "MDBO\xAF"
                           "d\xAE"
                           "MDNM\xAF"},
                      Case{"the other modes", "\x7F\x06\x7F\x7F\x08\x7F\x7F\x09\x7F",
                           "\xAE"
                           "MDUL\xAF\xAE"
                           "MDSD\xAF\xAE"
                           "MDSU\xAF"},
                      Case{"a soft return joins the words",
                           "a\x7F\x03\x7F"
                           "b",
                           "ab"},
                      Case{"a space code gives nothing", "a" + kSpace1 + "b", "ab"},
                      Case{"tab and line end", "a\tb\nc", "a\tb\r\nc"},
                      Case{"the code of a byte 0x7F",
                           "a\x7F\x7E\x7F"
                           "b",
                           "a\x7F"
                           "b"},
                      Case{"a format line", header().substr(76, 132) + "z", "z"}));

class ToAsciiTest : public ::testing::TestWithParam<Case> {};
TEST_P(ToAsciiTest, Converts) {
    check([] { return ToAscii{}; }, GetParam());
}
// A centre code directly followed by a space code, the pair that asks for centring. The value 0x5D
// is k = 1 of the search, so the two codes together become 31 blanks. Alone, with parameters or
// before some other code, the centre code gives nothing.
const std::string kCentred =
    bytes({0x7F, 0x13, 0x7F, 0x7F, 0x02, 0x20, 0x5D, 0x01, 0x20, 0x02, 0x7F}) + "word";
INSTANTIATE_TEST_SUITE_P(
    Cases, ToAsciiTest,
    ::testing::Values(Case{"centring", kCentred, std::string(31, ' ') + "word"},
                      Case{"a centre code alone",
                           "\x7F\x13\x7F"
                           "ab",
                           "ab"},
                      Case{"a centre code with parameters",
                           "\x7F\x13x\x7F"
                           "ab",
                           "ab"},
                      Case{"a centre code before another code",
                           "\x7F\x13\x7F\x7F\x05\x7F"
                           "ab",
                           "ab"},
                      Case{"a space code without the blank",
                           "\x7F\x13\x7F\x7F\x02q]\x7F"
                           "ab",
                           "ab"},
                      Case{"a value beyond the search", "\x7F\x13\x7F" + space_code(0x0D) + "ab",
                           "ab"},
                      Case{"spaces", "a" + space_code(0x11) + "b", "a    b"},
                      Case{"soft hyphen",
                           "a\x7F\x1F\x7F"
                           "b",
                           "a-b"},
                      Case{"no hyphen from a format line, one after it",
                           "\x7F[\x01\x1F\x01\x22[\x7F"
                           "a\x7F\x1F\x7F"
                           "b",
                           "a-b"},
                      Case{"a soft return inside a format line",
                           "\x7F[\x01\x03\x7F"
                           "a",
                           "\r\na"},
                      Case{"an unknown code byte is passed over", "\x7Fq\x03\x7F", "\r\n"},
                      Case{"modes mean nothing",
                           "\x7F\x05\x7F"
                           "a\x7F\x06\x7F",
                           "a"},
                      Case{"tabs are dropped", "a\tb\nc", "ab\r\nc"},
                      Case{"the code of a byte 0x7F, in a line and at its start",
                           "a\x7F\x7E\x7F\n\x7F\x7E\x7F"
                           "b",
                           "a\x7F\r\n\x7F"
                           "b"}));

// The ASCII reader looks for the end of the header in the first block.
TEST(ToAscii, StartsAfterTheHeader) {
    // reset(true) is what makes these rules look for a header; the cases above use them as built.
    auto make = [] {
        ToAscii rules;
        rules.reset(true);
        return rules;
    };
    check(make, {"after 382 bytes", header() + "Hi\n", "Hi\r\n"}, kHeaderBytes);
    // The source is 253 bytes long, so passing over 382 would lose all of its text.
    check(make, {"after 250 bytes", header().substr(0, 250) + "Hi\n", "Hi\r\n"}, kShortHeaderBytes);
    // 130 of the 132 bytes of format line B are there and its closing "[\x7F" is missing. An
    // unfinished line must give no output at the end of the data.
    check(make, {"a format line cut by the end of the data", header().substr(0, 380), ""},
          kShortHeaderBytes);
    // With no header at the front nothing is passed over. text_offset() differs here: it answers
    // 382 for a source it does not recognise.
    check(make, {"without the marker, from the start", "Hi\x7F\x05\x7F\n", "Hi\r\n"});
}

// A header cut by the end of the first block: the rest of the format line
// is passed over in the next block.
TEST(ToAscii, HeaderEndingRightAtTheBlockEnd) {
    // With the cut at 381 the closing 0x7F of format line B arrives in the second block. If the
    // rules forgot that they were inside a code, this byte would open a new one and swallow "Hi".
    // With the cut at 382 the first block holds no text at all.
    for (size_t cut : {kHeaderBytes - 1, kHeaderBytes}) {
        ToAscii rules;
        rules.reset(true);
        konva::testing::MemoryOut out;
        std::string source = header() + "Hi";
        konva::testing::feed_pieces(rules, source, {cut}, out);
        EXPECT_EQ(out.bytes, "Hi") << "cut at " << cut;
    }
}

// ---------------------------------------------------------------- writers

class AsciiToWs2000Test : public ::testing::TestWithParam<Case> {};
TEST_P(AsciiToWs2000Test, Converts) {
    // The expected bytes start with the text; the document header is not part of them.
    check([] { return AsciiToWs2000{}; }, GetParam());
}
// Nine bytes: the tab byte itself and the eight of entry 4. A tab inside a line is written as
// this, but one straight after a line break stays a single byte 0x09.
const std::string kTab(kTabCode.begin(), kTabCode.end());
// What a line break becomes depends on the byte after it, so it has to be held back until that
// byte is seen, even across a cut. Before a carriage return or a blank it is a hard return "\n",
// before other text a soft return, and at the end of the data nothing. In the first case
// "b\r\n\r\nc" gives "\n" for the first break, as a carriage return follows, and a soft return for
// the second, as 'c' follows.
INSTANTIATE_TEST_SUITE_P(Cases, AsciiToWs2000Test,
                         ::testing::Values(Case{"paragraphs", "a\r\nb\r\n\r\nc\r\n d\te\r\n",
                                                "a\x7F\x03\x7F"
                                                "b\n\x7F\x03\x7F"
                                                "c\n d" +
                                                    kTab + "e"},
                                           Case{"the byte after a line break is copied: a tab",
                                                "a\r\n\tb", "a\x7F\x03\x7F\tb"},
                                           Case{"the byte after a line break is copied: the "
                                                "end mark",
                                                "a\r\n\x1A", "a\x7F\x03\x7F\x1A"},
                                           Case{"the byte after a line break is copied: a "
                                                "line feed",
                                                "a\r\n\nb\tc", "a\x7F\x03\x7F\nb" + kTab + "c"},
                                           Case{"high bytes are copied", "\xE9\xFF", "\xE9\xFF"},
                                           Case{"a byte 0x7F is its code, not a code mark",
                                                "a\x7F\r\n\x7F"
                                                "b",
                                                "a\x7F\x7E\x7F\x7F\x03\x7F\x7F\x7E\x7F"
                                                "b"}));

// The format line expected wherever the indent changes: line B of the template with its indent
// byte replaced. The level is the number of leading soft spaces plus one, so three of them give 4
// and a line without any gives 1.
std::string format_line_b(int indent) {
    std::string line = header().substr(kFormatLineBOffset, kFormatLineBytes);
    line[kIndentByteInFormatLine] = static_cast<char>(indent);
    return line;
}
// The entry number is the level itself: a line with three soft spaces starts with entry 4. A line
// at level 1 gets no entry at all.
std::string space_entry(int k) {
    HorizontalSpaceCode code = horizontal_space_entry(k);
    return std::string(code.begin(), code.end());
}

class WordStarToWs2000Test : public ::testing::TestWithParam<Case> {};
TEST_P(WordStarToWs2000Test, Converts) {
    check([] { return WordStarToWs2000{}; }, GetParam());
}
// A format line is written when the level differs from that of the line before, and the rules
// start at level 1, so unindented text begins without one. A second line at the same level repeats
// just the space entry. 50 soft spaces would be level 51 and are held at 42. A dot command
// vanishes together with its line break, while a dot inside a line stays. Bit 7 is cleared before
// a byte is judged, which is why 0xFF ends up as the code of 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordStarToWs2000Test,
    ::testing::Values(Case{"dot commands at line starts", ".op\r\nA\r\n.pa\r\nB.c", "A\nB.c"},
                      Case{"an indented paragraph", "\xA0\xA0\xA0one\x8D\n\xA0\xA0\xA0two\r\nthree",
                           format_line_b(4) + space_entry(4) + "one\x7F\x03\x7F" + space_entry(4) +
                               "two\n" + format_line_b(1) + "three"},
                      Case{"a deeper indent on the next line", "\xA0one\x8D\x8A\xA0\xA0two",
                           format_line_b(2) + space_entry(2) + "one\x7F\x03\x7F" +
                               format_line_b(3) + space_entry(3) + "two"},
                      Case{"soft spaces inside a line",
                           "a\xA0"
                           "b",
                           "ab"},
                      Case{"levels above 42 are written at 42", repeat(0xA0, 50) + "x",
                           format_line_b(42) + space_entry(42) + "x"},
                      Case{"print controls",
                           "\x02"
                           "b\x02\x13u\x13\x14\x16\x1F",
                           "\x7F\x05\x7F"
                           "b\x7F\x05\x7F\x7F\x06\x7F"
                           "u\x7F\x06\x7F\x7F\x09\x7F\x7F\x08\x7F"
                           "\x7F\x1F\x7F"},
                      Case{"tabs and other controls vanish", "a\tb\x1A", "ab"},
                      Case{"bit 7 is cleared", "\xE1\xAE", "a."},
                      Case{"0x7F and 0xFF are the code of a byte 0x7F",
                           "\xFF"
                           "a\x7F\xFF",
                           "\x7F\x7E\x7F"
                           "a\x7F\x7E\x7F\x7F\x7E\x7F"}));

// Each conversion starts from the first level again: the same source gives
// the same bytes after an indented one.
TEST(WordStarToWs2000, ResetForgetsThePreviousLevel) {
    auto make = [] { return WordStarToWs2000{}; };
    std::string indented = "\xA0\xA0x";
    // Two separate objects: this would show a level kept outside the rules themselves.
    EXPECT_EQ(convert_whole(make, indented), convert_whole(make, indented));
    WordStarToWs2000 rules;
    konva::testing::MemoryOut out;
    konva::testing::feed_pieces(rules, indented, {}, out);
    // Without this the rules would still be at level 3 from the first run, and the second output
    // would lack its format line. out is emptied as well, so that the comparison sees the second
    // run alone.
    rules.reset();
    out.bytes.clear();
    konva::testing::feed_pieces(rules, indented, {}, out);
    EXPECT_EQ(shown(out.bytes), shown(format_line_b(3) + space_entry(3) + "x"));
}

// ---------------------------------------------------------------- round trip

// ASCII text through WordStar 2000 and back is the text again, a byte 0x7F
// included, wherever it stands: every byte from blank to '}' and 0x7F, in
// lines and paragraphs longer than a read unit.
TEST(Ws2000Rules, AsciiComesBackThroughWordStar2000) {
    std::string text;
    for (int line = 0; text.size() < 50000; ++line) {
        // Together with the indented lines this makes the writer use hard returns as well as soft
        // ones. The ASCII reader turns both into "\r\n", so the text can come back unchanged.
        if (line % 7 == 3) text += "\r\n";  // an empty line
        if (line % 5 == 0) text += ' ';     // an indented one
        // Puts the byte right at the start of a line or after its indent, where the writer has
        // just decided how to write the break before it.
        if (line % 11 == 0) text += '\x7F';
        for (int i = 0; i < 60; ++i) {
            const int b = 0x20 + (line * 61 + i) % (0x7E - 0x20);
            // Four more bytes 0x7F in each line, at i = 5, 22, 39 and 56.
            text += static_cast<char>(i % 17 == 5 ? 0x7F : b);
        }
        text += "\r\n";
    }
    text += "the end";  // the break after the last line gives nothing
    // Runs the public converters on handles, so the header takes part too: the writer puts it
    // before the text and the reader has to pass over exactly that many bytes, or the beginning of
    // the text would be lost or gain something.
    const konva::testing::DriveRun written = konva::testing::run_on_drives(
        [](int source, int target) { return ascii_to_ws2000(source, target, {}); }, text);
    ASSERT_EQ(written.result, ConvertResult::kDone);
    const konva::testing::DriveRun read = konva::testing::run_on_drives(
        [](int source, int target) { return ws2000_to_ascii(source, target, {}); }, written.target);
    ASSERT_EQ(read.result, ConvertResult::kDone);
    EXPECT_EQ(read.target.size(), text.size());
    // Compared as a truth value, so that a failure does not print two texts of 50000 bytes.
    EXPECT_TRUE(read.target == text);
}

// ---------------------------------------------------------------- long documents

TEST(Ws2000Rules, LongDocumentsGiveTheSameBytesFedWholeOrByteByByte) {
    // Material for readers and writers alike: WordStar text with bit 7 set, WordStar 2000 codes,
    // format lines, dot commands. The lone 0x7F matters most, since it leaves codes open or makes
    // following text part of one. The results need not make sense; what counts is that they do not
    // depend on where the source is cut.
    const std::vector<std::string> pieces = {"some words ",
                                             "Th\xE5\xA0 breaku\xF0 o\xE6 ",
                                             "an\xE4 \x8D\n",
                                             std::string(40, 'y'),
                                             "\n",
                                             "\r\n",
                                             "\t",
                                             "\x7F",
                                             "\x7F\x7F",
                                             "\x7F\x05\x7F",
                                             "\x7F\x03\x7F",
                                             "\x7F\x1F\x7F",
                                             space_code(0x89),
                                             kCentred,
                                             format_line_b(3),
                                             "\xA0",
                                             "\xA0\xA0\xA0",
                                             "\x8D\n",
                                             "\x02",
                                             "\x13",
                                             ".op\r\n",
                                             "\xE9",
                                             "\x7E"};
    // Fixed seeds, so a failing document can be made again from the number in the trace.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string source = konva::testing::random_document(seed, pieces, 3000);
        SCOPED_TRACE(seed);
        expect_same_in_pieces([] { return ToWordStar{}; }, source);
        expect_same_in_pieces([] { return ToAscii{}; }, source);
        expect_same_in_pieces([] { return ToXywrite{}; }, source);
        // ToMultimate has no table of cases above; this is where it runs in these tests.
        expect_same_in_pieces([] { return ToMultimate{}; }, source);
        expect_same_in_pieces([] { return AsciiToWs2000{}; }, source);
        expect_same_in_pieces([] { return WordStarToWs2000{}; }, source);
    }
}

}  // namespace
}  // namespace konva::ws2000
