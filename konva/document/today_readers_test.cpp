// today_readers_test.cpp -- the HTML and RTF that KONVA writes, read by the
// readers of today's documents: pandoc reads both, unrtf the RTF.  Small
// documents of every source with every print mode, modes nested and
// crossing and left open, dot commands, soft hyphens at line ends, code
// page 437 and text that looks like markup; and the era's WordStar
// documents, whose every bold and underlined letter must come out so.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "konva/convert/engine/converters.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/document/convert_document.h"
#include "konva/testing/convert_test_support.h"
#include "konva/testing/document_support.h"
#include "konva/testing/pandoc_reading.h"
#include "tests/support/era_fixtures.h"

namespace konva::testing {
namespace {

using document::Target;

struct ReadCase {
    const char* name;
    Format format;
    std::string source;
    // Paragraphs and formatting as PandocText shows them.
    std::string expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kHeader(reinterpret_cast<const char*>(ws2000::kHeader.data()),
                          ws2000::kHeaderBytes);

const ReadCase kCases[] = {
    {"wordstar: every print mode", Format::kWordStar,
     "Plain \x02"
     "bold\x02 \x13under\x13 \x19it\x19 \x18gone\x18 \x14up\x14 \x16"
     "down\x16 "
     "\x04"
     "dark\x04\r\n",
     "[]Plain [b]bold [u]under [i]it [s]gone [^]up [v]down [b]dark"},
    {"wordstar: modes nested and crossing", Format::kWordStar,
     "\x02"
     "a\x13"
     "b\x02"
     "c\x13 d \x19\x02"
     "e\x02 f\x19\r\n",
     "[b]a[bu]b[u]c []d [bi]e [i]f"},
    {"wordstar: a mode left open at the end", Format::kWordStar,
     "Head\r\n\r\n\x13open to the end \x8D\nof the text", "[]Head|[u]open to the end of the text"},
    {"wordstar: dot commands, soft hyphens at line ends, page break", Format::kWordStar,
     ".op\r\n..a note\r\nhy\x1F\x8D\nphen\x1F"
     "ated \x8D\nline\r\n.pa\r\nnext",
     "[]hyphenated line|[]next"},
    {"wordstar: text that looks like markup", Format::kWordStar,
     "<script>alert(1)</script> {\\rtf1 \\b x} &amp;\r\n",
     "[]<script>alert(1)</script> {\\rtf1 \\b x} &amp;"},
    {"ascii: code page 437, markup, paragraphs", Format::kAscii,
     "caf\x82 \x9C"
     "5 <b>&amp;</b> {\\rtf1}\r\nnext line\r\n\r\npara two",
     "[]caf\xC3\xA9 \xC2\xA3"
     "5 <b>&amp;</b> {\\rtf1} next line|[]para two"},
    {"xywrite: the mode commands", Format::kXywrite,
     "\xAEMDBO\xAF"
     "bold \xAEMDUL\xAF"
     "both\xAEMDNM\xAF under\xAEMDNM\xAF \xAEMDIT\xAFit\xAEMDNM"
     "\xAF \xAEMDSU\xAF"
     "2\xAEMDNM\xAF\r\n\xAEMDSD\xAF"
     "open \x82 <script>",
     "[b]bold [bu]both [u]under [i]it [^]2|[v]open \xC3\xA9 <script>"},
    {"ws2000: the codes", Format::kWs2000,
     kHeader + "\x7F\x05\x7F"
               "bold\x7F\x05\x7F \x7F\x06\x7Funder\x7F\x06\x7F \x7F\x09\x7Fup"
               "\x7F\x09\x7F \x7F\x08\x7F"
               "down\x7F\x08\x7F one\x7F\x03\x7Ftwo\nsecond <i> "
               "\x7F\x05\x7Fopen",
     "[b]bold [u]under [^]up [v]down []one two|[]second <i> [b]open"},
};

class TodayReaders : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TodayReaders, PandocReadsTheHtml) {
    SKIP_WITHOUT_TOOL("pandoc");
    const ReadCase& c = GetParam();
    const std::string html = render(c.format, Target::kHtml, c.source);
    EXPECT_EQ(PandocText::of(run_tool("pandoc", {"-f", "html", "-t", "json"}, html, ".html")),
              c.expected)
        << html;
}

TEST_P(TodayReaders, PandocReadsTheRtf) {
    SKIP_WITHOUT_TOOL("pandoc");
    const ReadCase& c = GetParam();
    const std::string rtf = render(c.format, Target::kRtf, c.source);
    EXPECT_EQ(PandocText::of(run_tool("pandoc", {"-f", "rtf", "-t", "json"}, rtf, ".rtf")),
              c.expected)
        << rtf;
}

TEST_P(TodayReaders, UnrtfReadsTheRtf) {
    SKIP_WITHOUT_TOOL("unrtf");
    const ReadCase& c = GetParam();
    const std::string rtf = render(c.format, Target::kRtf, c.source);
    const Marked got = marked_of_unrtf_html(run_tool("unrtf", {"--html"}, rtf, ".rtf"));
    EXPECT_EQ(got.only("buis^v"), marked_of_pandoc_text(c.expected)) << rtf;
}

INSTANTIATE_TEST_SUITE_P(Sources, TodayReaders, ::testing::ValuesIn(kCases));

TEST(TodayReaders, TheTitleIsTheNameGiven) {
    SKIP_WITHOUT_TOOL("pandoc");
    const std::string html = render(Format::kAscii, Target::kHtml, "x", {}, {}, "MY <NOTES>.TXT");
    const std::string json = run_tool("pandoc", {"-f", "html", "-t", "json"}, html, ".html");
    EXPECT_NE(json.find("\"title\":{\"t\":\"MetaInlines\",\"c\":[{\"t\":\"Str\",\"c\":\"MY\"},"
                        "{\"t\":\"Space\"},{\"t\":\"Str\",\"c\":\"<NOTES>.TXT\"}]}"),
              std::string::npos)
        << json;
}

// ---- the era's WordStar documents

// The letters of a WordStar document with the bold and underline they are
// printed in, read straight from its bytes: dot-command lines and control
// bytes left out, up to the end-of-file mark.
Marked printed_letters(const std::string& source) {
    Marked out;
    bool bold = false, underline = false, line_start = true, dot_line = false;
    for (unsigned char raw : source) {
        if (raw == 0x1A) break;
        const unsigned char c = raw & 0x7F;
        if (dot_line) {
            if (c == '\n') dot_line = false;
            continue;
        }
        if (line_start && c == '.') {
            dot_line = true;
            continue;
        }
        line_start = c == '\n';
        if (c == 0x02) bold = !bold;
        if (c == 0x13) underline = !underline;
        if (c > 0x20 && c < 0x7F)
            out.add(static_cast<char>(c), std::string(bold ? "b" : "") + (underline ? "u" : ""));
    }
    return out;
}

std::string words_of(const std::string& text) {
    std::istringstream in(text);
    std::string word, words;
    while (in >> word) {
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

// The text with each word that is broken at a line end after its hyphen
// made one again, as joining the lines of a paragraph makes it.
std::string hyphen_breaks_joined(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && text.compare(i + 1, 2, "\r\n") == 0 && i + 3 < text.size() &&
            !std::isspace(static_cast<unsigned char>(text[i + 3]))) {
            out += '-';
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The document converted as the program does, through files of a temporary
// drive.
std::string converted(const std::string& source, Target target, bool keep_lines = false) {
    DriveRun run = run_on_drives(
        [&](int source_handle, int target_handle) {
            document::DocumentJob job;
            job.source = Format::kWordStar;
            job.target = target;
            job.flow.keep_lines = keep_lines;
            job.title = "ERA";
            return document::convert_document(job, source_handle, target_handle);
        },
        source);
    EXPECT_EQ(run.result, ConvertResult::kDone);
    EXPECT_TRUE(run.handles_closed);
    return run.target;
}

TEST(EraDocuments, TextHasTheWordsOfTheAsciiConversion) {
    for (const char* name : {"MDMERR.WS", "README.ART"}) {
        SKIP_WITHOUT_ERA_FIXTURE(name);
        SCOPED_TRACE(name);
        const std::string source = test_support::read_file(test_support::era_fixture(name));
        // The text ends at the end-of-file mark; the ASCII conversion also
        // converts what the last record holds after it.
        const std::string text = source.substr(0, source.find('\x1A'));
        ConvertOptions options;
        options.delete_dot_commands = true;
        const std::string ascii =
            run_on_drives([&](int s, int t) { return wordstar_to_ascii(s, t, options); }, text)
                .target;
        ASSERT_FALSE(ascii.empty());
        const std::string ascii_text = ascii.substr(0, ascii.size() - 1);  // its end mark
        // Lines kept, the words are the same words; joined, they are too
        // (a soft return after a word that filled its line parts it from
        // the next), except that a word broken after its hyphen is one.
        EXPECT_EQ(words_of(converted(source, Target::kText, true)), words_of(ascii_text));
        EXPECT_EQ(words_of(converted(source, Target::kText)),
                  words_of(hyphen_breaks_joined(ascii_text)));
    }
}

TEST(EraDocuments, BoldAndUnderlinedLettersStaySo) {
    SKIP_WITHOUT_TOOL("pandoc");
    SKIP_WITHOUT_TOOL("unrtf");
    for (const char* name : {"MDMERR.WS", "README.ART"}) {
        SKIP_WITHOUT_ERA_FIXTURE(name);
        SCOPED_TRACE(name);
        const std::string source = test_support::read_file(test_support::era_fixture(name));
        const Marked expected = printed_letters(source);
        const std::string html = converted(source, Target::kHtml);
        const std::string rtf = converted(source, Target::kRtf);
        EXPECT_EQ(
            PandocText::marked(run_tool("pandoc", {"-f", "html", "-t", "json"}, html, ".html"))
                .only("bu"),
            expected);
        EXPECT_EQ(PandocText::marked(run_tool("pandoc", {"-f", "rtf", "-t", "json"}, rtf, ".rtf"))
                      .only("bu"),
                  expected);
        EXPECT_EQ(marked_of_unrtf_html(run_tool("unrtf", {"--html"}, rtf, ".rtf")).only("bu"),
                  expected);
    }
}

}  // namespace
}  // namespace konva::testing
