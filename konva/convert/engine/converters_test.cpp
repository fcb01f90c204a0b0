// converters_test.cpp -- the WordStar, ASCII, Sidekick and reduce-spaces
// converters, run through real files on a temporary drive: the examples of
// their byte rules, the ends of the source, and every construct cut by the
// end of a read unit, checked against simple whole-text forms of the rules.
#include "konva/convert/engine/converters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "konva/testing/convert_test_support.h"
#include "tests/support/era_fixtures.h"
#include "tests/support/process.h"

namespace konva {
namespace {

using konva::testing::bytes;
using test_support::read_file;

// Runs converters on real files through convert() and compares the target either with bytes
// written out by hand or with a reference_ function that applies the same rule to the whole text
// at once. as_read() first removes what a NUL hides, so the references work on one joined string
// without unit ends, and a converter that loses its state between two units gives a different
// target. kSubjects pairs converters with references for the tests of source ends, unit cuts and
// era documents. kUnit must equal the size the converters read at a time, or the cuts would miss
// the unit ends.
constexpr size_t kUnit = 19999;

using Outcome = konva::testing::DriveRun;

// Converts `source` from C:SOURCE to D:TARGET, the dot-command option set
// as the question sets it.
Outcome convert(Converter converter, const std::string& source, bool delete_dots = false,
                const std::string& target_drive_options = "") {
    // Both options are built anew for each call, so a caller that leaves delete_dots out gets the
    // dot commands kept, whatever an earlier call asked for.
    ConvertOptions options;
    options.delete_dot_commands = delete_dots;
    return konva::testing::run_on_drives(
        [&](int source_handle, int target_handle) {
            return converter(source_handle, target_handle, options);
        },
        source, target_drive_options);
}

// ---- the rules over a whole text: the readable forms the converters are
// checked against.  Each read unit ends at its first NUL.

std::string as_read(const std::string& source) {
    std::string text;
    // Steps by whole units even when a NUL shortened the last one, because the converter still
    // read all 19999 bytes. Without a NUL, find gives npos and substr keeps the unit whole.
    for (size_t start = 0; start < source.size(); start += kUnit) {
        std::string unit = source.substr(start, kUnit);
        text += unit.substr(0, unit.find('\0'));
    }
    return text;
}

// Column counts from 0 and picks the tab stops: after "cd" it is 2, so a tab gives 8 - 2 = 6
// blanks. Bytes below 0x20 that no branch names, 0x1A padding among them, are dropped, which
// leaves the appended mark as the single one.
std::string reference_wordstar_to_ascii(const std::string& source, bool delete_dots) {
    std::string text = as_read(source), out;
    unsigned column = 0;
    bool line_start = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char b = static_cast<char>(text[i] & 0x7F);
        // Tabs move the column but leave line_start set, so on a line after a line feed a dot
        // behind tabs still opens a dot command. Column 0 covers the start of the text, where
        // line_start is still false.
        if (b == '.' && delete_dots && (column == 0 || line_start)) {
            // Stops on the line feed, and the loop's own ++i then steps over it, so the line end
            // goes with the command. The column is kept: blanks already written for tabs before
            // the dot still stand on the output line.
            while (i < text.size() && (text[i] & 0x7F) != '\n')
                ++i;
            line_start = true;
        } else if (b == '\n') {
            out += b;
            line_start = true;
            column = 0;
        } else if (b >= 0x20) {
            out += b;
            ++column;
            line_start = false;
        } else if (b == '\r') {
            out += b;
        } else if (b == 0x1F) {
            // The hyphen is written without advancing the column, so a later tab on that line is
            // measured as if it were not there.
            out += '-';
        } else if (b == '\t') {
            unsigned n = 8 - column % 8;
            out.append(n, ' ');
            column += n;
        }
    }
    return out + '\x1A';
}

// Column counts from 1 here, so a tab at a line start gives 8 - 1 = 7 blanks and the next one 8.
// Source padding passes through the last branch, and the appended mark is added to it.
std::string reference_wordstar_to_sidekick(const std::string& source) {
    std::string text = as_read(source), out;
    unsigned column = 1;
    for (unsigned char raw : text) {
        char b = static_cast<char>(raw & 0x7F);
        // Tested on the raw byte, before the cleared form could match the printable branch. A soft
        // space keeps bit 7 and does not advance the column: 'a', 0xA0, 'b' leaves it at 3.
        if (raw == 0xA0) {
            out += static_cast<char>(raw);
        } else if (b == '\r') {
            // Writes the raw byte so that 0x8D stays soft, while a 0x8A after it loses bit 7 in
            // the last branch.
            out += static_cast<char>(raw);
            column = 1;
        } else if (b >= 0x20) {
            out += b;
            ++column;
        } else if (b == '\t') {
            unsigned n = 8 - column % 8;
            out.append(n, ' ');
            column += n;
        } else {
            out += b;
        }
    }
    return out + '\x1A';
}

// A return is hard only if another one stands two bytes on, that is, if an empty line follows. In
// "x\r\n\r\n\r\ny" the returns at 1 and 3 see one at 3 and 5 and stay hard; the one at 5 sees 'y'
// and turns soft.
std::string reference_ascii_to_wordstar(const std::string& source) {
    std::string text = as_read(source), out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        bool hard = i + 2 < text.size() && text[i + 2] == '\r';
        out += hard ? '\r' : '\x8D';
        // The byte after a return is copied unexamined, normally its line feed. If the return is
        // the last byte there is nothing to copy, and the bounds tests keep the text from being
        // read past its end.
        if (i + 1 < text.size()) out += text[i + 1];
        i += 1;
        if (hard) continue;
        // Blanks that lead the line after a soft return become soft spaces; blanks anywhere else
        // reach the output unchanged through the first branch.
        while (i + 1 < text.size() && text[i + 1] == ' ') {
            out += '\xA0';
            ++i;
        }
    }
    return out + '\x1A';
}

std::string reference_reduce_spaces(const std::string& source) {
    std::string text = as_read(source), out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks back in the source, not in the output, so each blank after the first of a run is
        // dropped, even when the run crosses a unit end. Only 0x20 counts: 0xA0 and tabs are
        // copied.
        if (text[i] == ' ' && i > 0 && text[i - 1] == ' ') continue;
        out += text[i];
    }
    return out;
}

// One converter with the rule it must match. The name becomes part of the test name, so it must be
// unique and made of letters, digits and underscores.
struct Subject {
    const char* name;
    Converter converter;
    // Takes the dot option in every case, so that the tests can call all references alike; those
    // without such an option ignore it.
    std::string (*reference)(const std::string&, bool);
    bool delete_dots;
};

const Subject kSubjects[] = {
    {"wordstar_to_ascii", wordstar_to_ascii,
     [](const std::string& s, bool d) { return reference_wordstar_to_ascii(s, d); }, false},
    {"wordstar_to_ascii_deleting_dots", wordstar_to_ascii,
     [](const std::string& s, bool d) { return reference_wordstar_to_ascii(s, d); }, true},
    {"wordstar_to_sidekick", wordstar_to_sidekick,
     [](const std::string& s, bool) { return reference_wordstar_to_sidekick(s); }, false},
    {"ascii_to_wordstar", ascii_to_wordstar,
     [](const std::string& s, bool) { return reference_ascii_to_wordstar(s); }, false},
    {"reduce_spaces", reduce_spaces,
     [](const std::string& s, bool) { return reference_reduce_spaces(s); }, false},
};

// ---- the examples of the rules, byte for byte

struct Example {
    const char* what;
    Converter converter;
    bool delete_dots;
    std::string source;
    std::string target;
};

std::string blanks(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

// Expected targets are literals, independent of the reference functions, so a mistake shared by
// converter and reference still shows here. "Hello.\tx" traces two rules: the dot stands at column
// 5 and is text, and the tab at column 6 gives 2 blanks.
const Example kExamples[] = {
    {"soft hyphen, soft return, tab", wordstar_to_ascii, false,
     bytes({'a', 'b', 0x1F, 0x8D, 0x8A, 'c', 'd', 0x09, 'e'}), "ab-\r\ncd" + blanks(6) + "e\x1A"},
    {"padding of the last record dropped", wordstar_to_ascii, false,
     "end\r\n" + std::string(11, '\x1A'), "end\r\n\x1A"},
    {"formatting bit cleared, print controls dropped", wordstar_to_ascii, false,
     bytes({0x02, 'B' | 0x80, 0x02, 0xA0, 0x13, 'u', 0x13}), "B u\x1A"},
    {"dot commands kept", wordstar_to_ascii, false, ".op\r\nText\r\n", ".op\r\nText\r\n\x1A"},
    {"dot commands deleted with their line ends", wordstar_to_ascii, true,
     ".op\r\n.pa\r\nText\r\n.he x\r\nEnd", "Text\r\nEnd\x1A"},
    {"a dot inside a line is text", wordstar_to_ascii, true, "Hello.\tx",
     "Hello." + blanks(2) + "x\x1A"},
    {"a dot after tabs is a dot command; the tab blanks stay", wordstar_to_ascii, true,
     "x\r\n\t.op\r\nA", "x\r\n" + blanks(8) + "A\x1A"},
    {"a dot with the formatting bit", wordstar_to_ascii, true,
     bytes({0xAE, 'p', 'a', 0x8D, 0x8A, 'x'}), "x\x1A"},
    {"padding kept and one more mark", wordstar_to_sidekick, false, "end\r\n\x1A\x1A",
     "end\r\n\x1A\x1A\x1A"},
    {"a tab at a line start is 7 blanks", wordstar_to_sidekick, false, "\tX\r\n\tY",
     blanks(7) + "X\r\n" + blanks(7) + "Y\x1A"},
    {"soft return and soft space stay, column from 1 after either return", wordstar_to_sidekick,
     false, bytes({'a', 0xA0, 'b', 0x8D, 0x0A, 'c', 0x09, 0x8D, 0x8A, 0x09}),
     bytes({'a', 0xA0, 'b', 0x8D, 0x0A, 'c'}) + blanks(6) + bytes({0x8D, 0x0A}) + blanks(7) +
         "\x1A"},
    {"print controls pass, bit 7 cleared", wordstar_to_sidekick, false,
     bytes({0x02, 'b' | 0x80, 0x82}), bytes({0x02, 'b', 0x02, 0x1A})},
    {"indented line in a paragraph", ascii_to_wordstar, false,
     bytes({'a', 0x0D, 0x0A, 0x20, 0x20, 'b', 0x0D, 0x0A}),
     bytes({'a', 0x8D, 0x0A, 0xA0, 0xA0, 'b', 0x8D, 0x0A, 0x1A})},
    {"empty lines keep the breaks before them hard", ascii_to_wordstar, false, "x\r\n\r\n\r\ny",
     "x\r\n\r\n\x8D\ny\x1A"},
    {"blanks inside a line stay", ascii_to_wordstar, false, "a b\r\n", "a b\x8D\n\x1A"},
    {"runs of blanks", reduce_spaces, false, "a  b   c", "a b c"},
    {"soft spaces and tabs untouched", reduce_spaces, false,
     bytes({'a', 0xA0, 0xA0, 0x09, 0x09, 'b'}), bytes({'a', 0xA0, 0xA0, 0x09, 0x09, 'b'})},
};

class ConverterExamples : public ::testing::TestWithParam<Example> {};

TEST_P(ConverterExamples, GiveTheirTargetByteForByte) {
    const Example& e = GetParam();
    Outcome outcome = convert(e.converter, e.source, e.delete_dots);
    EXPECT_EQ(outcome.result, ConvertResult::kDone);
    EXPECT_EQ(outcome.target, e.target) << e.what;
    EXPECT_TRUE(outcome.handles_closed);
}

INSTANTIATE_TEST_SUITE_P(ByteRules, ConverterExamples, ::testing::ValuesIn(kExamples));

// Runs the same source with the option on and then off, so a setting remembered from the first
// conversion would remove ".op" from the second target.
TEST(WordstarToAsciiOption, IsTakenFromEachConversionsOptions) {
    EXPECT_EQ(convert(wordstar_to_ascii, ".op\r\nx", true).target, "x\x1A");
    EXPECT_EQ(convert(wordstar_to_ascii, ".op\r\nx", false).target, ".op\r\nx\x1A");
}

TEST(WordstarToAsciiOption, EveryConversionStartsAfresh) {
    // A dot-command line left open by one conversion does not reach into
    // the next, nor does its column.
    convert(wordstar_to_ascii, "ab\t.unterminated", true);
    // 'x' leaves the column at 1, hence 7 blanks. A starting column carried over from the run
    // before, unless a multiple of 8, would change that number.
    EXPECT_EQ(convert(wordstar_to_ascii, "x\tz", true).target, "x" + blanks(7) + "z\x1A");
}

// ---- the ends of the source

class ConverterEnds : public ::testing::TestWithParam<Subject> {};

TEST_P(ConverterEnds, FollowTheEndRuleOfTheConverter) {
    const Subject& s = GetParam();
    // reduce_spaces is the one subject that appends no end-of-file mark.
    bool marks = s.converter != reduce_spaces;
    struct End {
        const char* what;
        std::string source;
    };
    // A source that fills its last unit exactly shows its end only in a further read that returns
    // nothing, so the converter must finish properly with an empty block. The empty source meets
    // that block at once.
    const End ends[] = {
        {"empty source", ""},
        {"exactly one read unit", std::string(kUnit - 2, 'a') + "\r\n"},
        {"exactly two read units", std::string(2 * kUnit, 'b')},
        {"one byte more than a unit", std::string(kUnit, 'c') + "d"},
        {"a short last unit", std::string(kUnit + 10, 'e')},
    };
    for (const End& end : ends) {
        Outcome outcome = convert(s.converter, end.source, s.delete_dots);
        EXPECT_EQ(outcome.result, ConvertResult::kDone) << end.what;
        EXPECT_EQ(outcome.target, s.reference(end.source, s.delete_dots)) << end.what;
        // None of these sources holds 0x1A, so a mark in the target was appended. The byte before
        // it is checked to catch a second mark; a target of one byte, as from the empty source,
        // has no byte before it.
        EXPECT_EQ(
            !outcome.target.empty() && outcome.target.back() == '\x1A' &&
                (outcome.target.size() < 2 || outcome.target[outcome.target.size() - 2] != '\x1A'),
            marks)
            << end.what << ": a single end-of-file mark, or none for reduce spaces";
        EXPECT_TRUE(outcome.handles_closed) << end.what;
    }
    EXPECT_EQ(convert(s.converter, "", s.delete_dots).target, marks ? "\x1A" : "");
}

TEST_P(ConverterEnds, ANulEndsItsReadUnitOnly) {
    const Subject& s = GetParam();
    // The NUL stands at offset 14, so the first unit yields 14 bytes and the rest of it, with the
    // "\r\n." put at its end, must vanish. The second unit then continues the line of "part  ". If
    // that dot were seen, the variant deleting dot commands would swallow the 'z' run as well.
    std::string source =
        "first\r\n\tpart  " + std::string(1, '\0') + "skipped " + std::string(kUnit, 'z');
    source.replace(kUnit - 3, 3, "\r\n.");  // the second unit starts inside a line
    source += "\r\n  last";
    std::string target = convert(s.converter, source, s.delete_dots).target;
    EXPECT_EQ(target, s.reference(source, s.delete_dots));
    EXPECT_EQ(target.find("skipped"), std::string::npos);
}

TEST_P(ConverterEnds, AFullDiskIsAFailedWriteWithBothFilesClosed) {
    const Subject& s = GetParam();
    // 'w' passes through these converters unchanged, so 59997 bytes are bound for a drive of 8K
    // and the write must come up short.
    Outcome outcome = convert(s.converter, std::string(3 * kUnit, 'w'), s.delete_dots, ",size=8K");
    EXPECT_EQ(outcome.result, ConvertResult::kWriteFailed);
    EXPECT_TRUE(outcome.handles_closed);
}

INSTANTIATE_TEST_SUITE_P(Converters, ConverterEnds, ::testing::ValuesIn(kSubjects),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- constructs cut by the end of a read unit

// Each construct is placed so that the end of the first read unit falls
// before each of its bytes in turn and just after it; the target must be
// that of the same text read in one piece.
struct Construct {
    const char* what;
    std::string bytes;
};

// "dot command after tabs" brings its own line break, since a dot behind tabs counts only once a
// line feed has been seen. The two look-ahead cases need the byte two places after a return, which
// may lie in the next unit.
const Construct kConstructs[] = {
    {"dot-command line", "\r\n.op 3\r\n.pa\r\nText"},
    {"dot command after tabs", "\r\n\t\t.he\r\nX"},
    {"soft return pair", bytes({'w', 0x8D, 0x8A, 'x'})},
    {"tab after counted columns", "abc\tdef\t"},
    {"run of blanks", "a      b"},
    {"line break look-ahead, soft", "end\r\n   indented"},
    {"line break look-ahead, hard", "end\r\n\r\n\r\nnext"},
    {"soft hyphen and controls", bytes({'x', 0x1F, 0x02, 0x8D, 0x0A, 0xA0, 0xA0, 'y'})},
};

class BlockBoundary : public ::testing::TestWithParam<Subject> {};

TEST_P(BlockBoundary, ConstructsContinueInTheNextUnit) {
    const Subject& s = GetParam();
    // A filler of short lines, so that the column at the construct is not 0.
    std::string filler;
    // Must reach kUnit bytes, the longest stretch source_of() takes from it; a shorter filler
    // would make substr return less and shift the cut.
    while (filler.size() < kUnit)
        filler += "line of text\r\n";
    // Each construct inside a line, at a line start and at a paragraph
    // start, cut by the end of a read unit before each of its bytes and just
    // after it.  One source holds every case, each at a unit end of its own,
    // so that one conversion checks them all.
    struct Placed {
        std::string what;
        std::string bytes;
        // How many bytes of the construct lie before the unit end: 0 cuts before its first byte,
        // its full length just after its last.
        size_t before;
    };
    std::vector<Placed> cases;
    for (const Construct& construct : kConstructs) {
        for (const char* place : {"", "\r\n", "\r\n\r\n"}) {
            const std::string bytes = place + construct.bytes;
            // The bound is inclusive to get the cut after the last byte: the soft return pair has
            // 4 bytes and so 5 cuts, or 7 when "\r\n" stands before it.
            for (size_t before = 0; before <= bytes.size(); ++before) {
                cases.push_back({std::string(construct.what) + " after \"" +
                                     konva::testing::shown(place) + "\"",
                                 bytes, before});
            }
        }
    }
    auto source_of = [&](const std::vector<Placed>& placed) {
        std::string source;
        for (const Placed& c : placed) {
            // With an empty source and `before` 3, the unit end is 19999, so 19996 filler bytes
            // are laid and 3 bytes of the construct fall into the first unit. Offsets in the
            // source match the read units because each unit is filled completely.
            size_t unit_end = (source.size() / kUnit + 1) * kUnit;
            // When the text so far already reaches past the place where the construct should
            // start, the next unit end is used; the unsigned subtraction below would otherwise
            // wrap.
            if (unit_end - c.before < source.size()) unit_end += kUnit;
            source += filler.substr(0, unit_end - c.before - source.size()) + c.bytes + "\r\n";
        }
        return source;
    };
    const std::string all = source_of(cases);
    if (convert(s.converter, all, s.delete_dots).target == s.reference(all, s.delete_dots)) return;
    // Something differs: the cases one by one say which.
    for (const Placed& c : cases) {
        // Alone in its source, the case is cut at the first unit end. ASSERT stops at the first
        // one that differs.
        const std::string source = source_of({c});
        ASSERT_EQ(convert(s.converter, source, s.delete_dots).target,
                  s.reference(source, s.delete_dots))
            << c.what << ", cut " << c.before << " bytes before its start";
    }
    ADD_FAILURE() << "the cases differ only together";
}

TEST_P(BlockBoundary, MixedTextMatchesTheWholeTextRules) {
    const Subject& s = GetParam();
    // Blanks, dots, returns and line feeds are listed more than once so that runs, empty lines and
    // dots at line starts turn up often.
    const std::string alphabet =
        bytes({'a',  'b',  ' ',  ' ',  ' ',  '.',  '.',  '\r', '\n', '\r',
               '\n', 0x09, 0x8D, 0x8A, 0xA0, 0x1F, 0x02, 0x13, 0xE1, 0x1A});
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        // Three full units and a short one of 777 bytes.
        std::string source(3 * kUnit + 777, ' ');
        for (char& c : source)
            c = alphabet[random() % alphabet.size()];
        // Every second round hides the rest of one unit behind a NUL, so the state must carry over
        // a shortened unit too.
        if (round % 2 == 1) source[random() % source.size()] = '\0';
        ASSERT_EQ(convert(s.converter, source, s.delete_dots).target,
                  s.reference(source, s.delete_dots))
            << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Converters, BlockBoundary, ::testing::ValuesIn(kSubjects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputBlock, AUnitOfTabsIsConvertedWhole) {
    // One unit of tabs gives eight times its size, the most these
    // converters write for one byte.
    std::string source(kUnit, '\t');
    Outcome outcome = convert(wordstar_to_ascii, source);
    EXPECT_EQ(outcome.result, ConvertResult::kDone);
    EXPECT_EQ(outcome.target, std::string(8 * kUnit, ' ') + "\x1A");
    outcome = convert(wordstar_to_sidekick, source);
    // Here the first tab gives 7 blanks and the others 8, one blank fewer than the ASCII target.
    EXPECT_EQ(outcome.target, reference_wordstar_to_sidekick(source));
}

// ---- WordStar documents of the time (read from the shared fixtures)

std::string era_file(const char* name) {
    return read_file(test_support::era_fixture(name));
}

TEST(EraDocuments, BecomePlainTextWithOneEndMark) {
    SKIP_WITHOUT_ERA_FIXTURE("MDMERR.WS");
    std::string document = era_file("MDMERR.WS");
    Outcome ascii = convert(wordstar_to_ascii, document, true);
    ASSERT_EQ(ascii.result, ConvertResult::kDone);
    // 19 blanks, 38 characters of title and the line end make the 59 bytes.
    EXPECT_EQ(ascii.target.substr(0, 59),
              std::string(19, ' ') + "Errors Bedevil Phone Data Transmission\r\n");
    EXPECT_NE(ascii.target.find("WASHINGTON- The  breakup of AT&T and the rise of"),
              std::string::npos)
        << "soft spaces are blanks, formatting bits cleared";
    EXPECT_EQ(ascii.target.find(".lh"), std::string::npos) << "dot commands deleted";
    // The first mark found is also the last byte, which proves that there is just one.
    EXPECT_EQ(ascii.target.find('\x1A'), ascii.target.size() - 1) << "the padding is dropped";
    // Leaves out the final byte, the mark. A tab would fail the test, as tabs must have become
    // blanks.
    for (size_t i = 0; i + 1 < ascii.target.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ascii.target[i]);
        ASSERT_TRUE((c >= 0x20 && c < 0x80) || c == '\r' || c == '\n') << "byte " << i;
    }

    Outcome sidekick = convert(wordstar_to_sidekick, document);
    // 9 characters of the name and 30 marks make the 39 bytes compared.
    EXPECT_EQ(sidekick.target.substr(sidekick.target.size() - 39),
              "Krechmer." + std::string(30, '\x1A'))
        << "the 29 bytes of padding kept and one more";
    EXPECT_EQ(sidekick.target.find(".lh7\r\n.cw10\r\n"), 0u);
}

TEST(EraDocuments, ConvertAsTheRulesSay) {
    for (const char* name : {"MDMERR.WS", "README.ART"}) {
        SKIP_WITHOUT_ERA_FIXTURE(name);
        std::string document = era_file(name);
        // Uses EXPECT, so one subject that differs does not keep the others from being checked.
        for (const Subject& s : kSubjects) {
            EXPECT_EQ(convert(s.converter, document, s.delete_dots).target,
                      s.reference(document, s.delete_dots))
                << name << " " << s.name;
        }
    }
}

}  // namespace
}  // namespace konva
