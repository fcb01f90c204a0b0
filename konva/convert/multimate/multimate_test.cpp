// The Multimate document layout and the text rules of its three sources, on
// memory: the byte rules fed whole and cut at every position, the layout
// checked field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "konva/convert/engine/converters.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/multimate/multimate_rules.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/testing/convert_test_support.h"

namespace konva::multimate {
namespace {

using konva::testing::Case;
using konva::testing::check;
using konva::testing::expect_same_in_pieces;
using konva::testing::MemoryOut;
using konva::testing::shown;

// ---------------------------------------------------------------- text rules

std::string repeat_soft(int n) {
    return std::string(n, '\xA0');
}

class WordStarTextTest : public ::testing::TestWithParam<Case> {};
TEST_P(WordStarTextTest, Converts) {
    check([] { return WordStarToMultimate{}; }, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, WordStarTextTest,
    ::testing::Values(
        Case{"bold",
             "\x02"
             "b\x02",
             "\xB2"
             "b\xB2"},
        Case{"super and subscript",
             "\x14"
             "1\x16"
             "2",
             "\x18"
             "1\x19"
             "2"},
        Case{"underlined section", "\x13ul\x13", "\xFF\x01ul\xFF\x03"},
        Case{"underline across a hard return",
             "\x13"
             "a\r\n\tb\x93",
             "\xFF\x01"
             "a\xFF\x03\xAE\xFF\x01"
             "b\xFF\x03"},
        Case{"inside an underline",
             "\x13"
             "a\x8D\n\xA0\x02"
             "b\x13",
             "\xFF\x01"
             "a \xB2"
             "b\xFF\x03"},
        Case{"nine soft spaces indent a paragraph", repeat_soft(9) + "x", "\x1A\x1Ax"},
        Case{"the indent comes once per paragraph", "\xA0\xA0one\x8D\n\xA0\xA0two\r\n\xA0three",
             "\x1Aone two\xAE\x1Athree"},
        Case{"a soft return is one blank", "one\x8D\ntwo\x8D\x8A\x8D\nthree", "one two three"},
        Case{"hard return", "a\r\nb",
             "a\xAE"
             "b"},
        Case{"a lone line feed after a soft return is dropped", "a\x8D\nb\nc", "a bc"},
        Case{"a tab", "a\tb",
             "a\xAF"
             "b"},
        Case{"dot commands", ".op\r\n.pa\r\nX\r\n", "X\xAE"}, Case{"a dot in a line", "a.b", "a.b"},
        Case{"dropped bytes",
             "a\xA0\x1F\x1A\x01"
             "b",
             "ab"},
        Case{"bit 7 cleared", "\xE1", "a"}));

class AsciiTextTest : public ::testing::TestWithParam<Case> {};
TEST_P(AsciiTextTest, Converts) {
    check([] { return AsciiToMultimate{}; }, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiTextTest,
    ::testing::Values(Case{"a tab between letters vanishes", "a\tb", "ab"},
                      Case{"blanks after a tab become a tab", "a\t   d",
                           "a\xAF"
                           "d"},
                      Case{"one blank after a tab becomes two", "a\t b", "a  b"},
                      Case{"blanks in a word run stay", "e  f", "e  f"},
                      Case{"an empty line", "a\r\n\r\nb",
                           "a\xAE\xAE"
                           "b"},
                      Case{"lines of a paragraph are joined", "a\r\nb", "ab"},
                      Case{"an indented paragraph", "  one\r\n  two\r\n  three",
                           "  one\xAE\x1Atwothree"},
                      Case{"bit 7 cleared",
                           "\xE1\xA0"
                           "b",
                           "a b"}));

class Ws2000TextTest : public ::testing::TestWithParam<Case> {};
TEST_P(Ws2000TextTest, Converts) {
    check([] { return ws2000::ToMultimate{}; }, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Ws2000TextTest,
    ::testing::Values(Case{"underline and soft return give nothing",
                           "a\x7F\x06\x7F"
                           "b\x7F\x03\x7F",
                           "ab"},
                      Case{"a tab", "a\tb",
                           "a\xAF"
                           "b"},
                      Case{"codes", "\x7F\x05\x7F\x7F\x09\x7F\x7F\x08\x7F\x7F\x13\x7F\x7F\x14\x7F",
                           "\xB2\x18\x19\x1D\x1A"},
                      Case{"parameters are skipped",
                           "\x7F\x05zz\x7F"
                           "a\x7F\x02 E\x01 \x02\x7F",
                           "\xB2"
                           "a"},
                      Case{"an empty code",
                           "a\x7F\x7F"
                           "b",
                           "ab"},
                      Case{"line ends and dropped bytes", "a\nb\r\x7E\xC1",
                           "a\xAE"
                           "b"},
                      Case{"the code of a byte 0x7F", "a\x7F\x7E\x7F", "a\x7F"}));

// The pieces of the random documents below: text, and the bytes and codes
// of the WordStar and ASCII rules.
const std::vector<std::string>& text_pieces() {
    static const std::vector<std::string> pieces = {"word ",
                                                    "Th\xE5\xA0 breaku\xF0 o\xE6 ",
                                                    "an\xE4 \x8D\n",
                                                    std::string(300, 'y'),
                                                    " ",
                                                    "   ",
                                                    "        ",
                                                    ".",
                                                    ".pa\r\n",
                                                    "\r\n",
                                                    "\r\n\r\n",
                                                    "\r",
                                                    "\n",
                                                    "\x8D\n",
                                                    "\x8D\x8A",
                                                    "\xA0",
                                                    "\xA0\xA0\xA0",
                                                    "\x02",
                                                    "\x13",
                                                    "\x93",
                                                    "\x14",
                                                    "\x16",
                                                    "\x1F",
                                                    "\t",
                                                    "\xE9",
                                                    "\x1A"};
    return pieces;
}

// Inside a line the machines copy runs of text in one piece; fed byte by
// byte and in odd pieces they never do: the content must be the same.
TEST(MultimateText, LongDocumentsGiveTheSameBytesFedWholeOrByteByByte) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string source = konva::testing::random_document(seed, text_pieces(), 3000);
        SCOPED_TRACE(seed);
        expect_same_in_pieces([] { return WordStarToMultimate{}; }, source);
        expect_same_in_pieces([] { return AsciiToMultimate{}; }, source);
    }
}

// ---------------------------------------------------------------- layout

constexpr size_t kBlock = kBlockBytes;

struct Written {
    std::string file;
    bool full = false;
};

// Runs a text machine into a document the way the engine does: read units
// of `unit` bytes (the first one `first_unit`), each ending a page.
template <class Rules>
Written write_document(const std::string& source, const char* name, int blocks_per_page,
                       size_t unit = 19999, size_t first_unit = 19999) {
    Rules rules;
    MemoryOut out;
    Document<MemoryOut> document;
    document.start(name, blocks_per_page, out);
    size_t at = 0;
    for (size_t size = first_unit; at < source.size(); size = unit) {
        size_t n = std::min(size, source.size() - at);
        const uint8_t* p = konva::testing::data_of(source) + at;
        rules.feed(p, p + n, document);
        at += n;
        document.end_read_unit();
        if (document.full()) break;
    }
    document.end_read_unit();
    EXPECT_TRUE(document.finish());
    return {out.bytes, document.full()};
}

uint8_t byte_at(const std::string& file, size_t offset) {
    return static_cast<uint8_t>(file.at(offset));
}
std::vector<int> page_table(const std::string& file) {
    std::vector<int> pages;
    for (size_t p = 0; p < kMaxPages && byte_at(file, kPageTableOffset + p) != 0; ++p) {
        pages.push_back(byte_at(file, kPageTableOffset + p));
    }
    return pages;
}
std::vector<int> block_map(const std::string& file) {
    std::vector<int> map;
    for (size_t n = 1; n <= kLastBlock && byte_at(file, kBlockMapOffset + n - 1) != 0; ++n) {
        map.push_back(byte_at(file, kBlockMapOffset + n - 1));
    }
    return map;
}
std::pair<int, int> links(const std::string& file, int block) {
    size_t at = kBlock * static_cast<size_t>(block - 1);
    return {byte_at(file, at), byte_at(file, at + 1)};
}
std::string format_line() {
    return std::string(reinterpret_cast<const char*>(kFormatLine.bytes), kFormatLineBytes);
}

std::string lines(int count, int length) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(length, static_cast<char>('a' + i % 26)) + "\r\n";
    return s;
}

// The document in pieces of `piece` bytes, all in one read unit.
template <class Rules>
std::string document_in_pieces(const std::string& source, size_t piece) {
    Rules rules;
    MemoryOut out;
    Document<MemoryOut> document;
    document.start("X", kTextBlocksPerPage, out);
    for (size_t at = 0; at < source.size(); at += piece) {
        const uint8_t* p = konva::testing::data_of(source) + at;
        rules.feed(p, p + std::min(piece, source.size() - at), document);
    }
    document.end_read_unit();
    EXPECT_TRUE(document.finish());
    return out.bytes;
}

// Into a document the machines store their runs straight into the open
// block, cut where it ends; fed byte by byte they store none: the document
// must be the same, whichever byte meets the end of a block.
TEST(MultimateLayout, LongDocumentsAreTheSameFedWholeOrByteByByte) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const std::string source = konva::testing::random_document(seed, text_pieces(), 3000);
        SCOPED_TRACE(seed);
        for (size_t piece : {size_t{1}, size_t{7}}) {
            EXPECT_EQ(shown(document_in_pieces<WordStarToMultimate>(source, piece)),
                      shown(document_in_pieces<WordStarToMultimate>(source, source.size())));
            EXPECT_EQ(shown(document_in_pieces<AsciiToMultimate>(source, piece)),
                      shown(document_in_pieces<AsciiToMultimate>(source, source.size())));
        }
    }
}

TEST(MultimateLayout, FormatLine) {
    EXPECT_EQ(shown(format_line()), shown("\xFF\x03\xB3"
                                          "1.....\xAF.......\xAF.......\xAF.......\xAF.......\xAF"
                                          ".......\xAF.......\xAF.......\xAE"));
}

TEST(MultimateLayout, ThreeLineDocument) {
    Written doc = write_document<WordStarToMultimate>("one\r\ntwo\r\nthree\r\n", "REPORT.DOC",
                                                      kTextBlocksPerPage);
    const std::string& f = doc.file;
    ASSERT_EQ(f.size(), 1536u);
    EXPECT_EQ(f.substr(0, 20), "REPORT              ");
    EXPECT_EQ(f.substr(20, 384), std::string(384, '\0'));
    EXPECT_EQ(f.substr(404, 16), "02/30/8502/30/85");
    EXPECT_EQ(f.substr(420, 88), std::string(88, '\0'));
    EXPECT_EQ(byte_at(f, 508), 1);  // page count
    EXPECT_EQ(f.substr(509, 3), std::string(3, '\0'));
    EXPECT_EQ(byte_at(f, 512), 2);
    EXPECT_EQ(page_table(f), std::vector<int>{3});
    EXPECT_EQ(f.substr(514, 768 - 514), std::string(768 - 514, '\0'));
    EXPECT_EQ(block_map(f), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f.substr(771, 1024 - 771), std::string(1024 - 771, '\0'));
    EXPECT_EQ(links(f, 3), std::make_pair(0, 1));
    std::string text = "one\xAEtwo\xAEthree\xAE";
    EXPECT_EQ(shown(f.substr(1026, 66 + text.size())), shown(format_line() + text));
    EXPECT_EQ(f.substr(1026 + 66 + text.size()), std::string(510 - 66 - text.size(), '\0'));
}

TEST(MultimateLayout, SixtyLinesMakeTwoPages) {
    Written doc = write_document<WordStarToMultimate>(lines(60, 60), "X", kTextBlocksPerPage);
    const std::string& f = doc.file;
    ASSERT_EQ(f.size(), 10 * kBlock);
    EXPECT_EQ(byte_at(f, 508), 2);
    EXPECT_EQ(page_table(f), (std::vector<int>{8, 10}));
    EXPECT_EQ(block_map(f), (std::vector<int>{1, 1, 3, 4, 5, 6, 7, 1, 9, 1}));
    const std::pair<int, int> expected[] = {{0, 3}, {3, 4}, {4, 5}, {5, 6},
                                            {6, 7}, {7, 8}, {0, 9}, {9, 1}};
    for (int block = 3; block <= 10; ++block) {
        EXPECT_EQ(links(f, block), expected[block - 3]) << "block " << block;
    }
    // Page 2 starts with the format line; 61 content bytes a line.
    EXPECT_EQ(shown(f.substr(8 * kBlock + 2, 66)), shown(format_line()));
    std::string all_text;
    for (int block = 3; block <= 10; ++block) {
        size_t start = kBlock * (block - 1) + 2 + (block == 3 || block == 9 ? 66 : 0);
        all_text += f.substr(start, kBlock * block - start);
    }
    EXPECT_EQ(all_text.substr(0, 3660), [] {
        std::string s;
        for (int i = 0; i < 60; ++i)
            s += std::string(60, static_cast<char>('a' + i % 26)) + "\xAE";
        return s;
    }());
    EXPECT_EQ(all_text.substr(3660), std::string(all_text.size() - 3660, '\0'));
}

TEST(MultimateLayout, EveryReadUnitEndsAPage) {
    // 400 lines of 62 bytes: the first read unit ends inside line 323.
    Written doc = write_document<WordStarToMultimate>(lines(400, 60), "X", kTextBlocksPerPage);
    const std::string& f = doc.file;
    std::vector<int> pages = page_table(f);
    ASSERT_EQ(pages.size(), static_cast<size_t>(byte_at(f, 508)));
    // Unit 1: 19999 bytes, 19677 content bytes, pages of 2994 bytes: 6 full
    // pages and 1713 bytes in blocks 39 to 42 ending the unit; the second
    // unit's 4723 content bytes fill two more pages.
    ASSERT_EQ(pages, (std::vector<int>{8, 14, 20, 26, 32, 38, 42, 48, 52}));
    EXPECT_EQ(links(f, 42), std::make_pair(41, 1));
    EXPECT_EQ(links(f, 43), std::make_pair(0, 43));
    EXPECT_EQ(f.size() % kBlock, 0u);
    EXPECT_EQ(f.size() / kBlock, static_cast<size_t>(pages.back()));
    std::vector<int> map = block_map(f);
    for (int page : pages)
        EXPECT_EQ(map.at(page - 1), 1) << "last block " << page;
}

// The content of each read unit's pages, in file order: a read unit ends
// with the block whose second link byte is 1.
std::vector<std::string> content_by_read_unit(const std::string& file) {
    std::vector<std::string> units(1);
    for (size_t at = 2 * kBlock; at + kBlock <= file.size(); at += kBlock) {
        const std::string block = file.substr(at, kBlock);
        std::string content = block.substr(kLinkBytes + (block[0] == 0 ? kFormatLineBytes : 0));
        if (block[1] == 1) content.erase(content.find_last_not_of('\0') + 1);
        units.back() += content;
        if (block[1] == 1) units.emplace_back();
    }
    units.pop_back();
    return units;
}

// The ASCII rules over a whole text, each content byte with the place of the
// source byte it is written at: a byte goes out when the rules know it, a
// blank that stays as it is when it is read, a code for a run of blanks when
// the byte after the run is read.
std::vector<std::pair<size_t, uint8_t>> reference_ascii_content(const std::string& source) {
    std::vector<std::pair<size_t, uint8_t>> out;
    auto at = [&](size_t i) { return static_cast<uint8_t>(source[i] & 0x7F); };
    auto put = [&](size_t i, uint8_t c, size_t count = 1) {
        for (size_t k = 0; k < count; ++k)
            out.emplace_back(i, c);
    };
    const size_t n = source.size();
    size_t text_count = 0;
    int indent_state = 0;
    for (size_t i = 0; i < n;) {
        const uint8_t c = at(i);
        if (c > 0x20) {
            for (; i < n && at(i) >= 0x20; ++i)
                put(i, at(i));
            ++text_count;
        } else if (c == 0x20) {
            const size_t start = i;
            while (i < n && at(i) == 0x20)
                ++i;
            const size_t length = i - start;
            if (text_count != 0) {
                if (i < n) put(i, length <= 2 ? 0x20 : kTab, length <= 2 ? 2 : (length + 6) / 7);
            } else if (indent_state == 0) {
                for (size_t k = start; k < i; ++k)
                    put(k, 0x20);
                indent_state = 1;
            } else if (indent_state == 1 && i < n) {
                put(i, kIndent, (length + 6) / 7);
                indent_state = 2;
                text_count = length;
            }
        } else if (c == 0x0D) {
            text_count = 0;
            i += 2;  // the carriage return and the byte after it
            if (i >= n) break;
            if (at(i) == 0x0D) {
                put(i, kHardReturn, 2);
                indent_state = 0;
                ++i;
            } else if (at(i) == 0x20 && indent_state != 2) {
                put(i, kHardReturn);
            }
        } else {
            ++i;
        }
    }
    return out;
}

// A document holding ASCII's constructs at the start of the file, of a line,
// of a paragraph and inside a line, cut by the end of the first read unit at
// every position: each read unit's pages hold what the rules write while
// that unit is read.
TEST(MultimateLayout, AsciiContentStaysWithItsReadUnitWhereverTheUnitEnds) {
    const std::string constructs[] = {"   lead", "\tx",  "  \t  y", "a  b", "a   \t   b",
                                      "\r\n   ", "\x1A", "\xE9",    "  ",   "\r\n  \r\n"};
    std::string source;
    for (const char* place : {"", "\r\n", "\r\n\r\n", "w "}) {
        for (const std::string& construct : constructs)
            source += place + construct;
    }
    const auto reference = reference_ascii_content(source);
    for (size_t cut = 1; cut < source.size(); ++cut) {
        std::vector<std::string> expected(2);
        for (const auto& [place, byte] : reference)
            expected[place < cut ? 0 : 1] += static_cast<char>(byte);
        std::erase(expected, std::string());
        Written doc = write_document<AsciiToMultimate>(source, "X", kTextBlocksPerPage, 19999, cut);
        std::vector<std::string> units = content_by_read_unit(doc.file);
        ASSERT_EQ(units.size(), expected.size()) << "cut at " << cut;
        for (size_t u = 0; u < units.size(); ++u) {
            ASSERT_EQ(shown(units[u]), shown(expected[u])) << "cut at " << cut << ", unit " << u;
        }
    }
}

TEST(MultimateLayout, ContentThatFillsABlockExactly) {
    // 444 bytes fill the first block: no empty block follows.
    Written doc = write_document<AsciiToMultimate>(std::string(444, 'x'), "X", kTextBlocksPerPage);
    EXPECT_EQ(doc.file.size(), 3 * kBlock);
    EXPECT_EQ(page_table(doc.file), std::vector<int>{3});
    doc = write_document<AsciiToMultimate>(std::string(445, 'x'), "X", kTextBlocksPerPage);
    EXPECT_EQ(doc.file.size(), 4 * kBlock);
    EXPECT_EQ(links(doc.file, 4), std::make_pair(3, 1));
    EXPECT_EQ(byte_at(doc.file, 3 * kBlock + 2), 'x');
}

TEST(MultimateLayout, EmptySourceGivesOneEmptyPage) {
    Written doc = write_document<AsciiToMultimate>("", "X", kTextBlocksPerPage);
    ASSERT_EQ(doc.file.size(), 3 * kBlock);
    EXPECT_EQ(byte_at(doc.file, 508), 1);
    EXPECT_EQ(page_table(doc.file), std::vector<int>{3});
    EXPECT_EQ(links(doc.file, 3), std::make_pair(0, 1));
}

TEST(MultimateLayout, WordStar2000PagesHoldThreeBlocks) {
    Written doc = write_document<ws2000::ToMultimate>(std::string(3000, 'x'), "X",
                                                      kWs2000BlocksPerPage, 19999, 1280);
    // 1280 bytes: blocks 3 to 5 (444 + 510 + 326); 1720: 3 to 8 again in pages of 3.
    EXPECT_EQ(page_table(doc.file), (std::vector<int>{5, 8, 9}));
}

TEST(MultimateLayout, DocumentName) {
    struct Name {
        const char* target;
        std::string field;
    };
    const Name names[] = {
        {"REPORT.DOC", "REPORT              "},
        {"B:\\LETTERS\\JAN.DOC", "B:\\LETTERS\\JAN      "},
        {"..\\UP.DOC", "                    "},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"NODOT", "NODOT               "},
    };
    for (const Name& n : names) {
        Written doc = write_document<AsciiToMultimate>("a", n.target, kTextBlocksPerPage);
        EXPECT_EQ(doc.file.substr(0, 20), n.field) << n.target;
    }
}

// The largest document: 128 data blocks, blocks 3 to 130.  What does not fit
// is left out, and the document written is complete and consistent.
TEST(MultimateLayout, TextBeyondTheLastBlockIsLeftOut) {
    Written doc = write_document<AsciiToMultimate>(std::string(70000, 'x'), "X", kTextBlocksPerPage,
                                                   19999, 19999);
    const std::string& f = doc.file;
    EXPECT_TRUE(doc.full);
    ASSERT_EQ(f.size(), static_cast<size_t>(kLastBlock) * kBlock);
    std::vector<int> pages = page_table(f);
    EXPECT_EQ(pages.size(), static_cast<size_t>(byte_at(f, 508)));
    EXPECT_EQ(pages.back(), kLastBlock);
    EXPECT_EQ(links(f, kLastBlock).second, 1);
    std::vector<int> map = block_map(f);
    EXPECT_EQ(map.size(), static_cast<size_t>(kLastBlock));
    for (int page : pages)
        EXPECT_EQ(map.at(page - 1), 1);
    // Every block of the file is used and full of text up to the end.
    EXPECT_EQ(byte_at(f, f.size() - 1), 'x');
}

TEST(MultimateLayout, TextBeyondThe48thPageIsLeftOut) {
    // Read units of 100 bytes each end a page: 50 units would need 50 pages.
    Written doc =
        write_document<AsciiToMultimate>(std::string(5000, 'x'), "X", kTextBlocksPerPage, 100, 100);
    const std::string& f = doc.file;
    EXPECT_TRUE(doc.full);
    EXPECT_EQ(byte_at(f, 508), kMaxPages);
    std::vector<int> pages = page_table(f);
    ASSERT_EQ(pages.size(), static_cast<size_t>(kMaxPages));
    EXPECT_EQ(pages.back(), kFirstDataBlock + kMaxPages - 1);
    EXPECT_EQ(f.size(), static_cast<size_t>(pages.back()) * kBlock);
}

TEST(MultimateLayout, ExactlyFullIsNotReportedAsCut) {
    // 128 blocks of 6-block pages: 21 pages of 2994 bytes and two blocks of 444 + 510.
    size_t capacity = 21 * (444 + 5 * 510) + 444 + 510;
    Written doc = write_document<AsciiToMultimate>(std::string(capacity, 'x'), "X",
                                                   kTextBlocksPerPage, 1u << 20, 1u << 20);
    EXPECT_FALSE(doc.full);
    EXPECT_EQ(doc.file.size(), static_cast<size_t>(kLastBlock) * kBlock);
    doc = write_document<AsciiToMultimate>(std::string(capacity + 1, 'x'), "X", kTextBlocksPerPage,
                                           1u << 20, 1u << 20);
    EXPECT_TRUE(doc.full);
    EXPECT_EQ(doc.file.size(), static_cast<size_t>(kLastBlock) * kBlock);
}

// ---------------------------------------------------------------- the converters

// Through files, each writer says whether the document held the whole
// source: the caller shows the notice, the target stays a whole document.
TEST(MultimateWriters, ReportADocumentTooSmallForTheSource) {
    struct Writer {
        const char* name;
        Converter converter;
        std::string header;  // what comes before the text
    };
    const Writer writers[] = {
        {"wordstar", wordstar_to_multimate, ""},
        {"ascii", ascii_to_multimate, ""},
        {"ws2000", ws2000_to_multimate,
         std::string(ws2000::kHeader.begin(), ws2000::kHeader.end())},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        for (size_t text_bytes : {size_t{100}, size_t{100000}}) {
            ConvertOptions options;
            options.target_name = "REPORT.DOC";
            konva::testing::DriveRun run = konva::testing::run_on_drives(
                [&](int source_handle, int target_handle) {
                    return w.converter(source_handle, target_handle, options);
                },
                w.header + std::string(text_bytes, 'x'));
            const bool fits = text_bytes == 100;
            EXPECT_EQ(run.result, fits ? ConvertResult::kDone : ConvertResult::kTargetFull);
            EXPECT_TRUE(run.handles_closed);
            EXPECT_EQ(run.target.substr(0, 20), "REPORT              ");
            EXPECT_EQ(run.target.size(), (fits ? 3u : kLastBlock) * kBlock);
            EXPECT_EQ(page_table(run.target).size(), static_cast<size_t>(byte_at(run.target, 508)));
        }
    }
}

}  // namespace
}  // namespace konva::multimate
