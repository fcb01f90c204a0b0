// wordstar_filter_test.cpp -- the line filter against a table of lines and
// against a plain, shift-the-rest reference on random lines.
#include "filecaddy/text/wordstar_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace filecaddy {
namespace {

// The filter written the plain way: each tab moves the rest of the line right
// until it stands at its stop, then the tab and the gap become blanks.
std::string reference_filter(std::string line, bool wordstar) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            const size_t stop = (i + 8) / 8 * 8;
            line.insert(i, stop - i, ' ');
            for (size_t j = i; j <= stop; ++j)
                line[j] = ' ';
            i = stop;
        } else if (wordstar) {
            line[i] = static_cast<char>(line[i] & 0x7F);
        }
    }
    return line;
}

std::string run_filter(const std::string& line, bool wordstar) {
    std::vector<char> buffer(filtered_capacity(line.size()));
    std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
    const size_t length = filter_line(buffer.data(), buffer.size(), wordstar);
    EXPECT_EQ(length, std::strlen(buffer.data()));
    return std::string(buffer.data(), length);
}

struct FilterCase {
    const char* name;
    std::string line;
    bool wordstar;
    std::string expected;
};

TEST(FilterLine, TableOfLines) {
    const FilterCase cases[] = {
        {"plain text passes", "Hello, world\n", false, "Hello, world\n"},
        {"tab first gives nine blanks", "\tX", false, std::string(9, ' ') + "X"},
        {"tab at 5 gives four blanks", "abcde\tX", false, "abcde    X"},
        {"tab at 7 gives two blanks", "abcdefg\tX", false, "abcdefg  X"},
        {"tab at 8 gives nine blanks", "abcdefgh\tX", false,
         "abcdefgh" + std::string(9, ' ') + "X"},
        {"two tabs", "\t\tX", false, std::string(17, ' ') + "X"},
        {"tab at the end", "ab\t", false, "ab       "},
        {"V keeps the high bit", "\xE5", false, "\xE5"},
        {"W clears the high bit", "\xE5", true, "e"},
        {"W turns a soft space into a blank",
         "a\xA0"
         "b",
         true, "a b"},
        {"W soft return becomes CR LF", "word\x8D\n", true, "word\r\n"},
        {"0x89 is not expanded under V",
         "a\x89"
         "b",
         false,
         "a\x89"
         "b"},
        {"0x89 becomes a plain tab under W",
         "a\x89"
         "b",
         true, "a\tb"},
        {"other control bytes pass", "\x1B[2J\x07", false, "\x1B[2J\x07"},
        {"empty line", "", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_filter(c.line, c.wordstar), c.expected) << c.name;
    }
}

TEST(FilterLine, MatchesTheReferenceOnRandomLines) {
    // Tabs dense and sparse, so that runs between them are short and long.
    std::mt19937 random(4711);
    const char others[] = {'a', 'Z', ' ', '\n', '\x89', '\xE1', '\xA0', '\x01', '\x7F'};
    for (int round = 0; round < 3000; ++round) {
        const unsigned tab_in = 2 + round % 40;  // one byte in tab_in is a tab
        std::string line(random() % 447, 'x');
        for (char& c : line) {
            c = random() % tab_in == 0 ? '\t' : others[random() % sizeof others];
        }
        const bool wordstar = (round & 1) != 0;
        ASSERT_EQ(run_filter(line, wordstar), reference_filter(line, wordstar)) << round;
    }
}

TEST(FilterLine, AFullLineOfTabsFitsTheBuffer) {
    // A line of tabs only: the first stands at a stop and takes 9 blanks,
    // every later one 8.
    const std::string line(79, '\t');
    EXPECT_EQ(run_filter(line, false), std::string(9 + 78 * 8, ' '));
}

TEST(FilterLine, NeverWritesPastASmallBuffer) {
    // A buffer too small for the expansion: the tabs that do not fit become
    // single blanks and the text after them is kept.
    char buffer[16] = "\t\tend";
    const size_t length = filter_line(buffer, sizeof buffer, false);
    EXPECT_LT(length, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), std::string(10, ' ') + "end");
}

}  // namespace
}  // namespace filecaddy
