// console_test.cpp -- console output on a terminal (glyphs, never a control
// sequence) and to a pipe (byte-exact), and the typed-line call.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

std::string probe() {
    return test_support::program_path("console_probe");
}

// Bytes given to the probe as hex, and what a terminal shows of them.
struct OutputCase {
    const char* name;
    // Two hex digits for each byte, so that a case can hold 00 and control bytes, which could not
    // pass as a plain program argument.
    const char* hex;
    const char* locale;
    // What comes out of the terminal, in UTF-8: one byte of input can become several here, as 80
    // becomes the two bytes of U+00C7.
    std::string shown;
};

const OutputCase kTerminalCases[] = {
    {"plain text and the control bytes a terminal handles", "41420D0A0907084344", "C.UTF-8",
     "AB\r\n\t\a\bCD"},
    {"escape sequence shown as glyphs", "1B5B33316D1B5D303B780778", "C.UTF-8",
     "\u2190[31m\u2190]0;x\ax"},
    {"code page 437 letters and lines", "8082C9CDBBE1", "C.UTF-8",
     "\u00c7\u00e9\u2554\u2550\u2557\u00df"},
    {"PC symbols for control bytes", "0103041A7F00FF", "en_US.UTF-8",
     "\u263a\u2665\u2666\u2192\u2302 \u00a0"},
    {"no UTF-8: a question mark", "411B8241", "C", "A??A"},
};

class TerminalOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(TerminalOutput, ShowsGlyphs) {
    test_support::PtyOptions options;
    options.arguments = {"glyphs", GetParam().hex};
    options.environment["LANG"] = GetParam().locale;
    auto result = test_support::run_in_pty(probe(), {}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, GetParam().shown);
    // Holds for every row whatever its expected text says, so a new row cannot let a raw escape
    // through by mistake.
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, TerminalOutput, testing::ValuesIn(kTerminalCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // googletest takes only letters, digits and underscores in a
                                 // parameter name, and names must stay unique in the suite after
                                 // this replacement.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(PipeOutput, EveryByteUnchanged) {
    std::string hex, bytes;
    // An int counter, since an 8-bit one would wrap before reaching 256 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
        bytes += static_cast<char>(byte);
    }
    test_support::RunOptions options;
    options.arguments = {"glyphs", hex};
    auto result = test_support::run_piped(probe(), "", options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, bytes);
}

struct LineCase {
    const char* name;
    // A std::string because an extended key is a 0 followed by its scan code; the row that has one
    // gives the length 5, or the text would end at that 0.
    std::string keys;
    // Counts the ending carriage return: with 3, "abcd" keeps "ab", and c and d each ring the
    // bell.
    int capacity;
    std::string shown;  // the echo, then the probe's report
};

// Rubbing out one character echoes "\b \b": back, blank, back again. Esc after "ab" therefore
// echoes it twice.
const LineCase kLineCases[] = {
    {"typed and ended", "abc\r", 10, "abc\r\r\nCOUNT 3 TEXT abc END 0D\r\n"},
    {"backspace edits", "abx\bc\r", 10, "abx\b \bc\r\r\nCOUNT 3 TEXT abc END 0D\r\n"},
    {"backspace on empty writes nothing", "\ba\r", 10, "a\r\r\nCOUNT 1 TEXT a END 0D\r\n"},
    {"beyond the capacity rings", "abcd\r", 3, "ab\a\a\r\r\nCOUNT 2 TEXT ab END 0D\r\n"},
    {"extended keys are left out",
     std::string("a\0\x48"
                 "b\r",
                 5),
     10, "ab\r\r\nCOUNT 2 TEXT ab END 0D\r\n"},
    {"Esc takes back the line",
     "ab\x1b"
     "c\r",
     10, "ab\b \b\b \bc\r\r\nCOUNT 1 TEXT c END 0D\r\n"},
};

class BufferedInput : public testing::TestWithParam<LineCase> {};

TEST_P(BufferedInput, EditsAndStoresTheLine) {
    test_support::RunOptions options;
    options.arguments = {"line", std::to_string(GetParam().capacity)};
    // Keys come through a pipe, so the echo compared below is the program's own and not a
    // terminal's.
    auto result = test_support::run_piped(probe(), GetParam().keys, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Lines, BufferedInput, testing::ValuesIn(kLineCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

}  // namespace
