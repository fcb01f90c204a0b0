// Every pair of the conversion table through the real konva: keys on
// standard input, a drive in a temporary directory, the target compared
// byte for byte with its fixture in konva/tests/testdata/pairs (make_fixtures.py
// there says how each expected target was worked out).  Then the block
// protocol through the program: constructs cut by the end of a read unit,
// Multimate documents longer than one unit and larger than the format holds.
#include <gtest/gtest.h>

#include <string>

#include "konva/testing/convert_test_support.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/multimate/multimate_rules.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_writer_rules.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/tests/konva_session.h"
#include "tests/support/era_fixtures.h"

namespace konva::testing {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

std::string fixture(const std::string& name) {
    std::string bytes = read_file(std::string(SOURCE_DIR) + "/konva/tests/testdata/pairs/" + name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

struct Pair {
    const char* converter;  // the fixture of the expected target is <converter>.out
    const char* keys;       // source and target format, and the option asked
    const char* source;     // fixture and file name on the drive
    const char* target;     // file name typed for the target
};

const Pair kPairs[] = {
    {"wordstar_to_ascii", "WAd", "letter.ws", "OUT.TXT"},
    {"wordstar_to_sidekick", "WS", "letter.ws", "OUT.SK"},
    {"wordstar_to_ws2000", "W2", "letter.ws", "OUT.WS2"},
    {"wordstar_to_multimate", "WM", "letter.ws", "LETTER.DOC"},
    {"wordstar_to_xywrite", "WX4", "letter.ws", "OUT.XY"},
    {"ascii_to_wordstar", "AW", "memo.txt", "OUT.WS"},
    {"ascii_to_ws2000", "A2", "memo.txt", "OUT.WS2"},
    {"ascii_to_multimate", "AM", "memo.txt", "MEMO.DOC"},
    {"ascii_to_xywrite", "AX", "memo.txt", "OUT.XY"},
    {"ws2000_to_wordstar", "2W", "report.ws2", "OUT.WS"},
    {"ws2000_to_ascii", "2A", "report.ws2", "OUT.TXT"},
    {"ws2000_to_multimate", "2M", "report.ws2", "REPORT.DOC"},
    {"ws2000_to_xywrite", "2X", "report.ws2", "OUT.XY"},
    {"xywrite_to_wordstar", "XW", "notes.xy", "OUT.WS"},
    {"xywrite_to_ascii", "XA", "notes.xy", "OUT.TXT"},
    {"reduce_spaces", "P", "spaces.txt", "OUT.TXT"},
};

TEST(ConversionPairs, EachPairWritesItsFixture) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.converter);
        TempDir drive;
        write_file(drive / pair.source, fixture(pair.source));
        Session s =
            run_konva(std::string(pair.keys) + pair.source + "\r" + pair.target + "\rn", drive);
        EXPECT_EQ(shown(read_file(drive / pair.target)),
                  shown(fixture(std::string(pair.converter) + ".out")));
        EXPECT_EQ(read_file(drive / pair.source), fixture(pair.source)) << "source untouched";
        EXPECT_GE(s.find(22, 0, std::string("Converting . . . ") + pair.source), 0);
        ASSERT_FALSE(s.frames.empty());
        EXPECT_TRUE(s.last().shows(23, 30, std::string(kAnother) + "n"));
        EXPECT_TRUE(s.last().row_blank(24));
        EXPECT_EQ(s.run.exit_code, 0);
    }
}

// Two conversions in one run: the second behaves like the first (the
// converters start from their initial state, the header is the same).
TEST(ConversionPairs, ASecondConversionInTheSameRunIsTheSame) {
    TempDir drive;
    write_file(drive / "letter.ws", fixture("letter.ws"));
    Session s = run_konva(
        "W2letter.ws\rONE.WS2\ryW2letter.ws\rTWO.WS2\ry"
        "WX4letter.ws\rONE.XY\ryWX4letter.ws\rTWO.XY\rn",
        drive);
    EXPECT_EQ(shown(read_file(drive / "ONE.WS2")), shown(fixture("wordstar_to_ws2000.out")));
    EXPECT_EQ(read_file(drive / "TWO.WS2"), read_file(drive / "ONE.WS2"));
    EXPECT_EQ(shown(read_file(drive / "ONE.XY")), shown(fixture("wordstar_to_xywrite.out")));
    EXPECT_EQ(read_file(drive / "TWO.XY"), read_file(drive / "ONE.XY"));
}

// A document written by the ASCII writer (the short header) read back by
// the readers that pass over a header: no text is lost.
TEST(ConversionPairs, ShortHeaderDocumentsReadBackWhole) {
    TempDir drive;
    write_file(drive / "memo.txt", fixture("memo.txt"));
    run_konva(
        "A2memo.txt\rMEMO.WS2\ry2WMEMO.WS2\rBACK.WS\ry2XMEMO.WS2\rBACK.XY\ry"
        "2MMEMO.WS2\rBACK.DOC\rn",
        drive);
    ASSERT_EQ(read_file(drive / "MEMO.WS2"), fixture("ascii_to_ws2000.out"));
    EXPECT_EQ(shown(read_file(drive / "BACK.WS")),
              shown("Dear Sir,\x8D\nthank you\x8D\nfor all.\r\n\r\n  Indented "
                    "\xA0\xA0\xA0\xA0\xA0\xA0line"));
    EXPECT_EQ(shown(read_file(drive / "BACK.XY")),
              shown("Dear Sir,thank youfor all.\r\n\r\n  Indented\tline\x1A"));
    std::string doc = read_file(drive / "BACK.DOC");
    ASSERT_EQ(doc.size(), 1536u);
    EXPECT_EQ(shown(doc.substr(1024 + 2 + 66, 47)),
              shown(std::string("Dear Sir,thank youfor all.\xAE\xAE  Indented\xAFline") +
                    std::string(4, '\0')));
}

// ---------------------------------------------------------------- the block protocol

// What a converter's rules give for `source` fed whole, in memory.
template <class Rules>
std::string in_memory(Rules rules, const std::string& source) {
    MemoryOut out;
    feed_pieces(rules, source, {}, out);
    return out.bytes;
}

std::string ws2000_header(size_t bytes = ws2000::kHeaderBytes) {
    return std::string(ws2000::kHeader.begin(), ws2000::kHeader.begin() + bytes);
}

// A source whose construct starts `before_cut` bytes before the end of the
// first read unit (19999 bytes of the file): `prefix`, whole copies of
// `filler`, plain letters up to the construct.
std::string cut_source(const std::string& prefix, const std::string& filler,
                       const std::string& construct, size_t before_cut, const std::string& tail) {
    const size_t start = 19999 - before_cut;
    std::string s = prefix;
    while (s.size() + filler.size() <= start)
        s += filler;
    s.resize(start, 'p');
    return s + construct + tail;
}

struct CutCase {
    const char* name;
    const char* keys;
    std::string source;
    std::string expected;
};

std::vector<CutCase> cut_cases() {
    std::vector<CutCase> cases;
    auto add = [&](const char* name, const char* keys, std::string source, std::string expected) {
        cases.push_back({name, keys, std::move(source), std::move(expected)});
    };
    for (size_t before : {1, 2, 3, 5}) {
        {
            // A run of blanks and a bold toggle across the cut, tab width 4.
            std::string src = cut_source("", "word\x8D\n",
                                         "     \x02"
                                         "b\x02",
                                         before, "\r\nx");
            xywrite::WordStarToXywrite rules;
            rules.reset(4);
            add("wordstar_to_xywrite", "WX4", src, in_memory(rules, src) + "\x1A");
        }
        {
            // A command in the wrap state across the cut.
            std::string src = cut_source("", "abcdefgh ",
                                         "\xAE"
                                         "MDBO\xAF y",
                                         before, " z");
            add("xywrite_to_wordstar", "XW", src, in_memory(xywrite::XywriteToWordStar{}, src));
            add("xywrite_to_ascii", "XA", src, in_memory(xywrite::XywriteToAscii{}, src) + "\x1A");
        }
        {
            std::string src = cut_source("", "line\r\n", "\r\n\r\n b", before, "\r\nc");
            add("ascii_to_xywrite", "AX", src, in_memory(xywrite::AsciiToXywrite{}, src));
            add("ascii_to_ws2000", "A2", src,
                ws2000_header(ws2000::kShortHeaderBytes) + in_memory(ws2000::AsciiToWs2000{}, src));
        }
        {
            // A horizontal-space code across the cut; the readers skip the header.
            std::string code = "\x7F\x02 \x11\x03 \x02\x7F";
            std::string src =
                cut_source(ws2000_header(), "text\x7F\x05\x7F\n", code, before, "x\n");
            std::string text = src.substr(ws2000::kHeaderBytes);
            add("ws2000_to_wordstar", "2W", src, in_memory(ws2000::ToWordStar{}, text));
            add("ws2000_to_ascii", "2A", src, in_memory(ws2000::ToAscii{}, text));
            add("ws2000_to_xywrite", "2X", src, in_memory(ws2000::ToXywrite{}, text) + "\x1A");
        }
        {
            // Soft spaces that indent a line, cut.
            std::string src = cut_source("", "ab\x8D\n", "\xA0\xA0\xA0\xA0x", before, "\x8D\ny");
            add("wordstar_to_ws2000", "W2", src,
                ws2000_header() + in_memory(ws2000::WordStarToWs2000{}, src));
        }
    }
    return cases;
}

TEST(ConversionPairs, ConstructsCutByTheEndOfAReadUnit) {
    for (const CutCase& c : cut_cases()) {
        SCOPED_TRACE(c.name);
        TempDir drive;
        write_file(drive / "SOURCE", c.source);
        run_konva(std::string(c.keys) + "SOURCE\rTARGET\rn", drive);
        std::string target = read_file(drive / "TARGET");
        EXPECT_EQ(target.size(), c.expected.size());
        EXPECT_TRUE(target == c.expected)
            << "first difference at "
            << std::mismatch(target.begin(), target.end(), c.expected.begin(), c.expected.end())
                       .first -
                   target.begin();
    }
}

// ---------------------------------------------------------------- Multimate through the program

uint8_t byte_at(const std::string& file, size_t offset) {
    return static_cast<uint8_t>(file.at(offset));
}

std::string lines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
    return s;
}

// The page table and the block map agree with the data blocks: every page's
// blocks link back to the one before, its last block is in the page table
// and has 1 in the block map.
void expect_consistent_document(const std::string& f) {
    using namespace multimate;
    ASSERT_EQ(f.size() % kBlockBytes, 0u);
    int blocks = static_cast<int>(f.size() / kBlockBytes);
    int pages = byte_at(f, kPageCountOffset);
    int block = kFirstDataBlock;
    for (int page = 0; page < pages; ++page) {
        int last = byte_at(f, kPageTableOffset + page);
        ASSERT_GE(last, block) << "page " << page + 1;
        for (int b = block; b <= last; ++b) {
            size_t at = kBlockBytes * static_cast<size_t>(b - 1);
            EXPECT_EQ(byte_at(f, at), b == block ? 0 : b - 1) << "block " << b;
            EXPECT_EQ(byte_at(f, kBlockMapOffset + b - 1), b == last ? 1 : b) << "block " << b;
        }
        block = last + 1;
    }
    EXPECT_EQ(block - 1, blocks) << "every block belongs to a page";
    for (int p = pages; p < kMaxPages; ++p)
        EXPECT_EQ(byte_at(f, kPageTableOffset + p), 0);
}

// The document the writer makes of `text` (what follows any header) read
// in two units, the first of `first_unit` bytes, the way the engine reads it.
template <class Rules>
std::string document_in_memory(const char* name, int blocks_per_page, const std::string& text,
                               size_t first_unit) {
    MemoryOut memory;
    multimate::Document<MemoryOut> document;
    Rules rules;
    document.start(name, blocks_per_page, memory);
    feed_pieces(rules, text.substr(0, first_unit), {}, document);
    document.end_read_unit();
    feed_pieces(rules, text.substr(first_unit), {}, document);
    document.end_read_unit();
    document.finish();
    return memory.bytes;
}

TEST(MultimateThroughKonva, ASourceLongerThanOneReadUnit) {
    TempDir drive;
    std::string source = lines(400);
    write_file(drive / "LONG.WS", source);
    Session s = run_konva("WMLONG.WS\rLONG.DOC\rn", drive);
    std::string f = read_file(drive / "LONG.DOC");
    EXPECT_TRUE(f == document_in_memory<multimate::WordStarToMultimate>(
                         "LONG.DOC", multimate::kTextBlocksPerPage, source, 19999));
    EXPECT_EQ(byte_at(f, multimate::kPageCountOffset), 9);
    EXPECT_EQ(f.substr(0, 20), "LONG                ");
    expect_consistent_document(f);
    EXPECT_TRUE(s.last().row_blank(24));
}

TEST(MultimateThroughKonva, TextBeyondTheLargestDocumentIsLeftOutAndTheUserTold) {
    TempDir drive;
    write_file(drive / "HUGE.TXT", std::string(90000, 'x'));
    Session s = run_konva("AMHUGE.TXT\rHUGE.DOC\rn", drive);
    std::string f = read_file(drive / "HUGE.DOC");
    EXPECT_EQ(f.size(), static_cast<size_t>(multimate::kLastBlock) * multimate::kBlockBytes);
    expect_consistent_document(f);
    ASSERT_FALSE(s.frames.empty());
    EXPECT_TRUE(s.last().shows(24, 0, "Multimate document full"));
    EXPECT_TRUE(s.last().shows(23, 30, std::string(kAnother) + "n"));
    EXPECT_EQ(s.run.exit_code, 0);
}

TEST(MultimateThroughKonva, WordStar2000PagesAndTheFirstUnit) {
    TempDir drive;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text +=
            "line \x7F\x05\x7F"
            "bold\x7F\x05\x7F\n";
    write_file(drive / "R.WS2", ws2000_header() + text);
    run_konva("2MR.WS2\rR.DOC\rn", drive);
    std::string f = read_file(drive / "R.DOC");
    expect_consistent_document(f);
    EXPECT_TRUE(f == document_in_memory<ws2000::ToMultimate>(
                         "R.DOC", multimate::kWs2000BlocksPerPage, text, 1280));
}

// The same in a real terminal: the notice is on the screen the user sees
// while the closing question waits.
TEST(MultimateThroughKonva, TheNoticeInATerminal) {
    TempDir drive;
    write_file(drive / "HUGE.TXT", std::string(90000, 'x'));
    test_support::RunResult run = test_support::run_in_pty(test_support::program_path("konva"),
                                                           {{"Source file format", "A"},
                                                            {"Target file format", "M"},
                                                            {"Name of Source file", "HUGE.TXT\r"},
                                                            {"Name of target file", "HUGE.DOC\r"},
                                                            {"Multimate document full", ""},
                                                            {"another?(Y/N)", "n"}},
                                                           pty_options(drive, "", true));
    EXPECT_NE(run.output.find("the rest was not converted."), std::string::npos);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(drive / "HUGE.DOC").size(),
              static_cast<size_t>(multimate::kLastBlock) * multimate::kBlockBytes);
}

TEST(MultimateThroughKonva, AFullDiskLeavesNoDocument) {
    TempDir drive;
    TempDir floppy;
    write_file(drive / "BIG.TXT", std::string(30000, 'x'));
    Session s =
        run_konva("AMBIG.TXT\rD:BIG.DOC\r", drive, {{"DOSDRIVE_D", floppy.path() + ",size=8K"}});
    EXPECT_TRUE(
        s.last().shows(21, 0, "KONVA aborted. Cannot write to target file. Disk possibly full."));
    EXPECT_EQ(s.run.exit_code, 1);
    EXPECT_FALSE(file_exists(floppy / "BIG.DOC"));
}

// ---------------------------------------------------------------- documents of the era

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\x1A') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Real WordStar documents (bit 7 on the last letter of each word, soft
// spaces, soft returns, dot commands): through WordStar 2000 and back to
// ASCII, every word arrives as WordStar to ASCII gives it; as Multimate
// documents they are consistent.
TEST(EraWordStarDocuments, ThroughWs2000EveryWordArrives) {
    const std::string era = test_support::era_fixtures_dir();
    for (const char* name : {"MDMERR.WS", "README.ART"}) {
        SCOPED_TRACE(name);
        SKIP_WITHOUT_ERA_FIXTURE(name);
        TempDir drive;
        write_file(drive / "DOC.WS", read_file(era + "/" + name));
        run_konva(
            "WAdDOC.WS\rDIRECT.TXT\ryW2DOC.WS\rDOC.WS2\ry2ADOC.WS2\rBACK.TXT\ry"
            "WMDOC.WS\rDOC.DOC\rn",
            drive);
        std::vector<std::string> direct = words_of(read_file(drive / "DIRECT.TXT"));
        EXPECT_GT(direct.size(), 300u);
        EXPECT_EQ(words_of(read_file(drive / "BACK.TXT")), direct);
        expect_consistent_document(read_file(drive / "DOC.DOC"));
    }
}

}  // namespace
}  // namespace konva::testing
