// writers_test.cpp -- each target's writer on small documents: what the
// flow options do, print modes that cross or stay open, text that looks
// like markup, the characters of code page 437; the formats of the time as
// their own readers read them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/testing/convert_test_support.h"
#include "konva/testing/document_support.h"
#include "konva/testing/reader_fuzz_check.h"

namespace konva::testing {
namespace {

using document::FlowOptions;
using document::Target;

// The initializers are positional: keep_dots first, then keep_lines. Swapping those two fields in
// FlowOptions would still compile here and would silently exchange the meaning of kKeepLines and
// kKeepDots.
constexpr FlowOptions kJoined{};
constexpr FlowOptions kKeepLines{false, true};
constexpr FlowOptions kKeepDots{true, false};

struct WriterCase {
    const char* name;
    Format format;
    Target target;
    FlowOptions flow;
    std::string source;
    std::string expected;  // the target, or for HTML and RTF the part after the head
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// instead of a dump of the struct's bytes.
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

// The body of an HTML page, the text of an RTF document after its head.
std::string body_of(Target target, const std::string& bytes) {
    if (target == Target::kHtml) {
        const size_t from = bytes.find("<body>\n");
        const size_t to = bytes.rfind("</body>");
        // A missing tag gives a string that cannot equal an expected body, so the test fails and
        // the message carries the complete output.
        if (from == std::string::npos || to == std::string::npos) return "no body: " + bytes;
        // The 7 is the length of "<body>\n", the six characters of the tag and its line feed; both
        // have to change together.
        return bytes.substr(from + 7, to - from - 7);
    }
    if (target == Target::kRtf) {
        const std::string head = "\\pard\\plain\\f0\\fs24\n";
        const size_t from = bytes.find(head);
        // The order of the two tests matters. For output shorter than two bytes, bytes.size() - 2
        // would wrap and substr would throw; once the head has been found, the output is known to
        // be longer.
        if (from == std::string::npos || bytes.substr(bytes.size() - 2) != "}\n") {
            return "not a whole document: " + bytes;
        }
        // The closing "}\n" is cut off as well, so the expected RTF texts end without the brace of
        // the document.
        return bytes.substr(from + head.size(), bytes.size() - 2 - from - head.size());
    }
    return bytes;
}

// Literals are split after an escape when a hex digit follows: "\x02" "a" is two characters, while
// "\x02a" would be the single byte 0x2A. The soft hyphen (0x1F) is tried in three places. In
// "hyphen\x1F\x8D\nation x\x1Fy z\x1F\r\n" with lines joined, the first stands at a joined end and
// goes, the second is inside a line and leaves nothing in plain text (HTML has &shy; there, RTF
// \-), and the third stands at a hard end and is printed as '-'.
const WriterCase kCases[] = {
    // text
    {"text: a paragraph is one line", Format::kWordStar, Target::kText, kJoined,
     "para one \x8D\nline two\r\n\r\nNext\r\n", "para one line two\n\nNext\n"},
    {"text: the lines kept", Format::kWordStar, Target::kText, kKeepLines,
     "para one \x8D\nline two\r\n\r\nNext\r\n", "para one \nline two\n\nNext\n"},
    {"text: a soft hyphen dropped where lines join, printed where they stay", Format::kWordStar,
     Target::kText, kJoined, "hyphen\x1F\x8D\nation x\x1Fy z\x1F\r\n", "hyphenation xy z-\n"},
    {"text: soft hyphens with the lines kept", Format::kWordStar, Target::kText, kKeepLines,
     "hyphen\x1F\x8D\nation x\x1Fy", "hyphen-\nation xy\n"},
    {"text: page break, soft space, tab", Format::kWordStar, Target::kText, kJoined,
     "a\xA0 b\tc\r\n.pa\r\nd", "a  b\tc\n\fd\n"},
    {"text: dot commands left out", Format::kWordStar, Target::kText, kJoined,
     ".op\r\n..note\r\nText", "Text\n"},
    {"text: dot commands kept", Format::kWordStar, Target::kText, kKeepDots,
     ".op\r\n..note\r\nText", ".op\n..note\nText\n"},
    {"text: code page 437 as UTF-8", Format::kAscii, Target::kText, kJoined,
     "caf\x82 \xC4\xC4 \xE1\xFB", "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 \xC3\x9F\xE2\x88\x9A\n"},
    {"text: ASCII lines joined with a blank", Format::kAscii, Target::kText, kJoined,
     "one\r\ntwo\r\n\r\nthree", "one two\n\nthree\n"},

    // HTML
    {"html: paragraphs", Format::kWordStar, Target::kHtml, kJoined,
     "Title\r\n\r\nOne \x8D\ntwo\r\n", "<p>Title</p>\n<p>One two</p>\n"},
    {"html: modes that cross still nest", Format::kWordStar, Target::kHtml, kJoined,
     "\x02"
     "a\x13"
     "b\x02"
     "c\x13",
     "<p><b>a<u>b</u></b><u>c</u></p>\n"},
    {"html: a mode open at a paragraph's end goes on in the next and ends with the document",
     Format::kWordStar, Target::kHtml, kJoined,
     "\x02"
     "a\r\n\r\nb",
     "<p><b>a</b></p>\n<p><b>b</b></p>\n"},
    {"html: every mode's element", Format::kWordStar, Target::kHtml, kJoined,
     "\x02"
     "b\x02\x13u\x13\x14s\x14\x16"
     "d\x16\x19i\x19\x18x\x18\x04z\x04",
     "<p><b>b</b><u>u</u><sup>s</sup><sub>d</sub><i>i</i><s>x</s><strong>z</strong></p>\n"},
    {"html: text that looks like markup stays text", Format::kAscii, Target::kHtml, kJoined,
     "<script>alert(1)</script> &amp; {\\rtf1 <!-- x -->",
     "<p>&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; {\\rtf1 &lt;!-- x --&gt;</p>\n"},
    {"html: lines kept, soft hyphens, tab, page break", Format::kWordStar, Target::kHtml,
     kKeepLines,
     "hy\x1F\x8D\nph\x1F"
     "en\tx\r\n.pa\r\ny",
     "<p>hy-<br>\nph&shy;en<span class=\"tab\">&#9;</span>x</p>\n"
     "<div class=\"page-break\"></div>\n<p>y</p>\n"},
    {"html: dot commands kept are paragraphs", Format::kWordStar, Target::kHtml, kKeepDots,
     "a \x8D\n.op\r\nb", "<p>a </p>\n<p>.op</p>\n<p>b</p>\n"},
    {"html: no empty paragraphs", Format::kAscii, Target::kHtml, kJoined, "\r\n\r\n\r\nx\r\n\r\n",
     "<p>x</p>\n"},

    // RTF
    {"rtf: paragraphs, modes, tab, page break", Format::kWordStar, Target::kRtf, kJoined,
     "\x02"
     "b\x02 \x13u\x13\tx\r\n.pa\r\ny",
     "\\b b\\b0  \\ul u\\ulnone \\tab x\\par\n\\page\ny"},
    {"rtf: double strike is bold, one \\b for both; raised and lowered", Format::kWordStar,
     Target::kRtf, kJoined,
     "\x02"
     "a\x04"
     "b\x02"
     "c\x04\x14"
     "d\x16"
     "e\x14"
     "f\x16",
     "\\b abc\\b0 {\\super d}{\\sub ef}"},
    {"rtf: text that looks like markup stays text", Format::kAscii, Target::kRtf, kJoined,
     "{\\rtf1 \\par} <b>", "\\{\\\\rtf1 \\\\par\\} <b>"},
    {"rtf: code page 437 as \\u escapes", Format::kAscii, Target::kRtf, kJoined, "caf\x82 \xC4",
     "caf\\u233\\'3f \\u9472\\'3f"},
    {"rtf: lines kept, soft hyphens", Format::kWordStar, Target::kRtf, kKeepLines,
     "hy\x1F\x8D\nph\x1F"
     "en",
     "hy-\\line\nph\\-en"},
};

// The parameterised cases run under the suite name Targets/Writers, so the plain TEST(Writers,
// ...) further down, which does not use this fixture, does not clash with them.
class Writers : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Writers, WriteTheDocument) {
    const WriterCase& c = GetParam();
    const std::string whole = render(c.format, c.target, c.source, c.flow);
    EXPECT_EQ(shown(body_of(c.target, whole)), shown(c.expected));
    std::vector<size_t> every;
    // Cuts fall after each byte but the last: 1 and 2 for a source of three bytes. This splits CR
    // from LF and a soft hyphen from what follows it, so state that reader or writer fails to
    // carry from one piece to the next shows up as a difference.
    for (size_t cut = 1; cut < c.source.size(); ++cut)
        every.push_back(cut);
    // The comparison is with the whole output, not with c.expected, so the head that body_of
    // removes is covered too.
    EXPECT_EQ(shown(render(c.format, c.target, c.source, c.flow, every)), shown(whole));
}

INSTANTIATE_TEST_SUITE_P(Targets, Writers, ::testing::ValuesIn(kCases));

TEST(Writers, TheTitleIsTextToo) {
    // The title is taken as UTF-8, not as code page 437: 0xFF cannot occur in UTF-8 and becomes
    // U+FFFD (EF BF BD), and the control byte 0x01 becomes a blank.
    const std::string html = render(Format::kAscii, Target::kHtml, "x", {}, {}, "<b>&\xFF\x01");
    EXPECT_NE(html.find("<title>&lt;b&gt;&amp;\xEF\xBF\xBD </title>"), std::string::npos) << html;
    const std::string rtf =
        render(Format::kAscii, Target::kRtf, "x", {}, {}, "{\\}\xC3\xA9\xF0\x9F\x98\x80");
    // C3 A9 is U+00E9, decimal 233. The four-byte character is U+1F600, which needs a surrogate
    // pair: 0xD83D is 55357 and 0xDE00 is 56832, each with its own fallback character.
    EXPECT_NE(rtf.find("{\\title \\{\\\\\\}\\u233\\'3f\\u55357\\'3f\\u56832\\'3f}"),
              std::string::npos)
        << rtf;
}

// ---- the formats of the time

const std::string kHeader(reinterpret_cast<const char*>(ws2000::kHeader.data()),
                          ws2000::kHeaderBytes);

TEST(EraWriters, SidekickIsWordStarTextOfSevenBits) {
    // The soft space 0xA0 before ".5" keeps the period out of the first column, where WordStar
    // would take the line for a dot command. With it ".5 in" fills six columns, and the tab
    // becomes two blanks, up to column 8. The accented letter 0x82 is reduced to a plain e.
    EXPECT_EQ(shown(render(Format::kAscii, Target::kSidekick, "one\r\ntwo\r\n\r\n.5 in\tx\x82")),
              shown("one \x8D\ntwo\r\n\r\n\xA0.5 in  xe\x1A"));
    // A paragraph longer than the notepad's line is broken after a blank.
    std::string paragraph;
    // Twenty times five characters make 100. Thirteen words with their blanks fill 65, so the
    // first soft return is expected at offset 65, directly after a blank.
    for (int i = 0; i < 20; ++i)
        paragraph += "word ";
    const std::string sidekick = render(Format::kXywrite, Target::kSidekick, paragraph + "\r\n");
    EXPECT_EQ(sidekick.find("\x8D\n"), 65u) << shown(sidekick);
}

// What the writers of the time write, their own readers read back as the
// events of the source.
TEST(EraWriters, ReadBackAsTheSource) {
    // The first MDNM ends bold although underline was opened later, because bold comes first in
    // the reader's order; " under" is therefore underlined only. Keep these paragraphs short and
    // free of tabs: the Sidekick target breaks long lines and turns tabs into blanks, which would
    // not read back as the same events.
    const std::string xywrite =
        "Plain \xAEMDBO\xAF"
        "bold \xAEMDUL\xAF"
        "both\xAEMDNM\xAF under\xAEMDNM\xAF\r\n"
        "\xAEMDSU\xAF"
        "up\xAEMDNM\xAF\xAEMDSD\xAF"
        "down\xAEMDNM\xAF end\r\n";
    const std::string events = events_of(Format::kXywrite, xywrite);
    EXPECT_EQ(events_of(Format::kSidekick, render(Format::kXywrite, Target::kSidekick, xywrite)),
              events);
    const std::string ws2000 = render(Format::kXywrite, Target::kWs2000, xywrite);
    // The header is compared by itself because the text starts after it, so the events would not
    // show a wrong byte there.
    EXPECT_EQ(ws2000.substr(0, ws2000::kHeaderBytes), kHeader);
    EXPECT_EQ(events_of(Format::kWs2000, ws2000), events);
}

TEST(EraWriters, MultimateIsAWholeDocumentAndAPageBreakEndsAPage) {
    const std::string document = render(Format::kXywrite, Target::kMultimate,
                                        "a\xAEMDBO\xAF"
                                        "b\xAEMDNM\xAF\tc\r\n\x0C"
                                        "d\xAEMDUL\xAF"
                                        "e\r\nf");
    EXPECT_EQ(fuzz::check_document(document), "");
    // ASSERT, not EXPECT: the offsets below reach into the last 512 bytes, and substr throws when
    // it starts past the end of a shorter document.
    ASSERT_EQ(document.size(), 4u * 512);
    const size_t text = 2 * 512 + 2 + multimate::kFormatLineBytes;
    // 0xAE and 0xAF change their meaning between the two sides: in the Xywrite source they enclose
    // a command, in the output they are the hard return and the tab. Bold is the same byte 0xB2 at
    // both ends.
    EXPECT_EQ(shown(document.substr(text, 7)), shown("a\xB2"
                                                     "b\xB2\xAF"
                                                     "c\xAE"));
    // The page break puts "d" at the same offset in the next 512 bytes. Underline has different
    // codes for on (FF 01) and off (FF 03), and is switched off before the return and on again
    // after it.
    EXPECT_EQ(shown(document.substr(text + 512, 12)), shown("d\xFF\x01"
                                                            "e\xFF\x03\xAE\xFF\x01"
                                                            "f\xFF\x03"))
        << "the underline closed around a hard return and at the end";
}

}  // namespace
}  // namespace konva::testing
