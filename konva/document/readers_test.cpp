// readers_test.cpp -- each source format's reader: the events a small source
// gives, fed whole, cut at every place, and one byte at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/testing/convert_test_support.h"
#include "konva/testing/document_support.h"

namespace konva::testing {
namespace {

// One row of the table below: a source as raw bytes and the events that its reader must give for
// it. The same row is used however the source is cut, so the expected events hold for the bytes
// alone and never for the way they arrive.
struct ReaderCase {
    const char* name;
    Format format;
    // Held with its length, as a source may contain NUL bytes. A row that has one must build the
    // string with an explicit count, since a plain literal would end at the first NUL.
    std::string source;
    // Text stands for itself and each other event is in braces: {H}, {S} and {S_} are the hard,
    // soft and soft spaced line ends, {T} a tab, {P} a page break, {_} a soft space, {-} a soft
    // hyphen, {+b} and {-b} a mode on and off. {.} opens a command line and {..} a comment line,
    // both closed by {/.}.
    std::string events;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. A failing row is then reported by its name and not as a dump of the object's bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

// Must be defined before kCases, whose rows copy it while they are built: objects of one source
// file are initialized in the order of their definitions. The length is passed so that a zero byte
// in the header does not end the string.
const std::string kHeader(reinterpret_cast<const char*>(ws2000::kHeader.data()),
                          ws2000::kHeaderBytes);

// Many literals are split because a hex escape takes in every hex digit after it: "\x02b" would be
// the single byte 0x2B, while "\x02" "b" is the control and then the letter. Keep the split when
// the next character is 0 to 9 or a to f, in either case. Rows also fix the order of events: in
// the first Xywrite row bold and then underline come on, and the two MDNM commands end bold first,
// then underline.
const ReaderCase kCases[] = {
    // WordStar (and Sidekick, read the same way)
    {"wordstar: marks cleared, soft space, soft and hard returns", Format::kWordStar,
     "Th\xE5 qu\xE9\xA0 line \x8D\nnext\r\n", "The qui{_} line {S}next{H}"},
    {"wordstar: every print control switches its mode", Format::kWordStar,
     "\x02"
     "b\x02\x13u\x13\x14s\x14\x16"
     "d\x16\x19i\x19\x18x\x18\x04z\x04",
     "{+b}b{-b}{+u}u{-u}{+^}s{-^}{+v}d{-v}{+i}i{-i}{+x}x{-x}{+d}z{-d}"},
    {"wordstar: modes that cross, one left open", Format::kWordStar,
     "\x02"
     "a\x13"
     "b\x02"
     "c",
     "{+b}a{+u}b{-b}c"},
    {"wordstar: tab, soft hyphen, form feed; NUL and other controls dropped", Format::kWordStar,
     std::string("a\tb\x1F\x8D\ncd\x00\x01"
                 "e\x0C"
                 "f\x7F\xFFg",
                 17),
     "a{T}b{-}{S}cde{P}fg"},
    {"wordstar: dot commands, comments and page breaks", Format::kWordStar,
     ".lh7\r\n..note\r\n.ig x\r\nText.\r\n.pa\r\n.P\xC1\r\n.page 3\r\nEnd",
     "{.}.lh7{/.}{..}..note{/.}{..}.ig x{/.}Text.{H}{P}{P}{.}.page 3{/.}End"},
    {"wordstar: a dot after a soft return starts a dot line, one inside a line is text",
     Format::kWordStar, "a\x8D\n.x\r\nb. c", "a{S_}{.}.x{/.}b. c"},
    {"wordstar: a soft return after a word stands for a blank, not after a blank or hyphen",
     Format::kWordStar,
     "wor\xE4\x8D\nnext-\x8D\non\xA0\x8D\nx\t\x8D\nhy\x1F\x8D\ny\x02\x8D\n\x8D\nz",
     "word{S_}next-{S}on{_}{S}x{T}{S}hy{-}{S}y{+b}{S_}{S}z"},
    {"wordstar: a line feed alone, 0x8A after a soft return, CR alone", Format::kWordStar,
     "a\nb\x8D\x8A"
     "c\rd",
     "a{H}b{S_}c{H}d"},
    {"wordstar: the end-of-file mark ends the text", Format::kWordStar, "abc\r\n\x1A\x1Agarbage",
     "abc{H}"},
    {"wordstar: a dot line that the source ends", Format::kWordStar, ".op", "{.}.op{/.}"},
    {"wordstar: a page break that the source ends", Format::kWordStar, ".pa", "{P}"},
    {"wordstar: a dot line that the end mark ends", Format::kWordStar, ".o\x1Ax", "{.}.o{/.}"},

    // ASCII
    {"ascii: a paragraph's lines joined, an empty line ends it", Format::kAscii,
     "one\r\ntwo\r\n\r\nthree\r\n", "one{S_}two{H}{H}three{H}"},
    {"ascii: an indented line starts a paragraph", Format::kAscii, "a\r\n  b\r\n\tc\r\nd",
     "a{H}  b{H}{T}c{S_}d"},
    {"ascii: a line ending in a blank or a hyphen joins directly", Format::kAscii, "a \r\nb-\r\nc",
     "a {S}b-{S}c"},
    {"ascii: LF and CR alone end lines", Format::kAscii, "a\nb\rc\r\n", "a{S_}b{S_}c{H}"},
    {"ascii: code page 437 kept, controls dropped, form feed, end mark", Format::kAscii,
     "caf\x82\x01\x7F\r\n\x0Cnext\x1A"
     "after",
     "caf\x82{H}{P}next"},
    {"ascii: a line of blanks is an empty line", Format::kAscii, "a\r\n   \r\nb", "a{H}   {H}b"},

    // Xywrite
    {"xywrite: mode commands, back to normal ends the first mode on", Format::kXywrite,
     "a\xAEMDBO\xAF"
     "b\xAEMDUL\xAF"
     "c\xAEMDNM\xAF"
     "d\xAEMDNM\xAF"
     "e",
     "a{+b}b{+u}c{-b}d{-u}e"},
    {"xywrite: italic; other commands and empty ones left out", Format::kXywrite,
     "\xAEMDIT\xAFi\xAEMDNM\xAF\xAELM5\xAF\xAE\xAFx", "{+i}i{-i}x"},
    {"xywrite: a mode switched on twice is on once", Format::kXywrite,
     "\xAEMDBO\xAF\xAEMDBO\xAF"
     "a\xAEMDNM\xAF"
     "b",
     "{+b}a{-b}b"},
    {"xywrite: paragraphs, code page 437", Format::kXywrite, "caf\x82 \xAF\r\nnext\nl\rm",
     "caf\x82 \xAF{H}next{H}l{H}m"},
    {"xywrite: a command not closed ends with its line", Format::kXywrite, "a\xAEMDBOxyz\r\nrest",
     "a{H}rest"},
    {"xywrite: tab, form feed, end mark", Format::kXywrite,
     "a\tb\x0C"
     "c\x1A"
     "d",
     "a{T}b{P}c"},

    // WordStar 2000
    {"ws2000: the text after the whole header", Format::kWs2000, kHeader + "Hi\n", "Hi{H}"},
    {"ws2000: the text after the short header", Format::kWs2000, kHeader.substr(0, 250) + "Hi",
     "Hi"},
    {"ws2000: a document without a header", Format::kWs2000, "Hi\n", "Hi{H}"},
    {"ws2000: a header cut short is read as codes", Format::kWs2000, kHeader.substr(0, 100),
     "{H}{H}"},
    {"ws2000: the print mode codes", Format::kWs2000,
     "a\x7F\x05\x7F"
     "b\x7F\x06\x7F"
     "c\x7F\x05\x7F\x7F\x06\x7F\x7F\x09\x7Fs\x7F\x09\x7F"
     "\x7F\x08\x7F"
     "d\x7F\x08\x7F",
     "a{+b}b{+u}c{-b}{-u}{+^}s{-^}{+v}d{-v}"},
    {"ws2000: soft returns and a soft hyphen", Format::kWs2000,
     "one\x7F\x03\x7Ftwo \x7F\x03\x7Fthree-\x7F\x03\x7F"
     "fo\x7F\x1F\x7Fur fi\x7F\x1F\x7F\x7F\x03\x7Fve",
     "one{S_}two {S}three-{S}fo{-}ur fi{-}{S}ve"},
    {"ws2000: horizontal space", Format::kWs2000,
     "x\x7F\x02\x20\x45\x01\x20\x02\x7Fy\x7F\x02\x20\x11\x01\x20\x02\x7Fz", "x{_}y{_}{_}{_}{_}z"},
    {"ws2000: the space code after a tab is the tab's width", Format::kWs2000,
     "a" + std::string(reinterpret_cast<const char*>(ws2000::kTabCode.data()), 9) + "b", "a{T}b"},
    {"ws2000: unknown, empty and format-line codes; bytes that are not text", Format::kWs2000,
     "a\x7Fzz\x7F\x7F\x7F\x7F[\x01\x41[\x7F~\x80\xFF\x0D\x1A"
     "b",
     "ab"},
    {"ws2000: a code the source ends", Format::kWs2000, "a\x7F\x05", "a{+b}"},
};

// The leading :: is needed, as a bare testing:: would name konva::testing here. The plain TESTs
// below may share the name Readers because the suite made from the table is registered as
// Sources/Readers.
class Readers : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, GiveTheEventsInAnyPieces) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(shown(events_of(c.format, c.source)), shown(c.events));
    std::vector<size_t> every;
    // Cuts run from 1 to size - 1, so neither piece is empty. For ".pa" they are 1 and 2, which
    // split the command after the dot and inside its name: the reader has to carry a half-read
    // command over to the next block.
    for (size_t cut = 1; cut < c.source.size(); ++cut) {
        EXPECT_EQ(shown(events_of(c.format, c.source, {cut})), shown(c.events)) << "cut at " << cut;
        every.push_back(cut);
    }
    // By now the list holds every cut position, so each piece is one byte and any state must
    // survive several block ends in a row, not just one.
    EXPECT_EQ(shown(events_of(c.format, c.source, every)), shown(c.events)) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Sources, Readers, ::testing::ValuesIn(kCases));

// Long runs of text are read sixteen bytes at a time; random documents of
// the bytes with rules give the same events in pieces as whole.
TEST(Readers, RandomDocumentsGiveTheSameEventsInPieces) {
    // The pieces are whole tokens mixed with broken ones, such as a lone 0xAE that opens a command
    // or a lone 0x7F that shifts the pairing of the code marks after it.
    struct Alphabet {
        Format format;
        std::vector<std::string> pieces;
    };
    const Alphabet alphabets[] = {
        {Format::kWordStar,
         {"words in a line ", "mar\xEB", "\xA0", "\x8D\n", "\r\n", ".pa\r\n", ".op x\r\n", "\x02",
          "\x13", "\x19", "\x1F", "\t", std::string(1, '\0'), "\x8A"}},
        {Format::kAscii, {"words in a line ", "\r\n", "\n", "\r", "  ", "\t", "\x82", "-", "\x0C"}},
        {Format::kXywrite,
         {"words in a line ", "\xAEMDBO\xAF", "\xAEMDNM\xAF", "\xAELM5\xAF", "\xAE", "\r\n",
          "\x82"}},
        {Format::kWs2000,
         {"words in a line ", "\x7F\x05\x7F", "\x7F\x03\x7F", "\n", "\x7F", "\t",
          "\x7F\x02\x20\x45\x01\x20\x02\x7F", "\x80"}},
    };
    for (const Alphabet& a : alphabets) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const std::string source = random_document(seed, a.pieces, 600);
            // The whole reading is the reference, so this test shows only that cutting changes
            // nothing. Whether the events are the right ones is for the table above to show.
            const std::string whole = events_of(a.format, source);
            // Pieces of 1 and 5 never hold a run of sixteen bytes; 17 holds one with a byte left
            // over. Its cuts at 17, 34 and 51 also move by one against multiples of sixteen.
            for (size_t piece : {1, 5, 17}) {
                std::vector<size_t> cuts;
                for (size_t cut = piece; cut < source.size(); cut += piece)
                    cuts.push_back(cut);
                // Fatal, so the first difference ends the test instead of repeating itself over up
                // to 240 comparisons.
                ASSERT_EQ(events_of(a.format, source, cuts), whole)
                    << static_cast<char>(a.format) << " seed " << seed << " pieces of " << piece;
            }
        }
    }
}

// A mode switched 100,000 times is 100,000 events, no more, and a document.
TEST(Readers, AModeToggledOftenGivesOneEventEach) {
    std::string source;
    for (int i = 0; i < 100000; ++i)
        source += "\x02x";
    const std::string events = events_of(Format::kWordStar, source);
    // Each turn gives a four-character event and its letter, "{+b}x" or "{-b}x", so 100,000 turns
    // make 500,000 characters. A lost or doubled event changes the length.
    EXPECT_EQ(events.size(), 100000u * 5);
    EXPECT_EQ(events.substr(0, 10), "{+b}x{-b}x");
}

}  // namespace
}  // namespace konva::testing
