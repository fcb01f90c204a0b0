// source_detect_test.cpp -- which format --from auto takes a source for,
// from its first bytes: WordStar against ASCII in code page 437 above all.
#include "konva/document/source_detect.h"

#include <gtest/gtest.h>

#include <string>

namespace konva::document {
namespace {

struct DetectCase {
    const char* name;
    // Built from a plain literal in the cases below, so it would end at a first NUL byte.
    std::string head;
    Format format;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DetectCase; a failure then shows the name rather than raw control bytes.
void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

// The mark cases just reach the thresholds: in "Th\xE5 ", 0xE5 less bit 7 is 'e', after a plain
// 'h' and before a blank, and three such words suffice. 0xC4 would be 'D', but no plain letter
// precedes it.
const DetectCase kCases[] = {
    {"a soft return", "one line\x8D\nnext\r\n", Format::kWordStar},
    {"two print controls", "a \x02word\x02 here\r\n", Format::kWordStar},
    {"three words with WordStar's mark", "Th\xE5 quic\xEB brow\xEE\r\nfox\r\n", Format::kWordStar},
    {"plain text", "Dear Sir,\r\nYours truly\r\n", Format::kAscii},
    {"code page 437 letters", "Caf\x82 na\x8Bve se\xA4or\r\n", Format::kAscii},
    {"separator lines of boxes",
     "TITLE\r\n\xC4\xC4\xC4\xC4\xC4\xC4\r\ntext\r\n\xCD\xCD\xCD\xCD\r\nmore\r\n"
     "\xC4\xC4\xC4\xC4\r\n\xDF\xDF\xDF\r\n",
     Format::kAscii},
    {"Greek letters and symbols standing alone", "\xE3 r\xFD \xE0 + \xE1 = \xE6 m\r\n",
     Format::kAscii},
};

class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, TakesTheSourceForItsFormat) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(detect_source(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()),
              c.format);
}

INSTANTIATE_TEST_SUITE_P(Sources, Detect, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace konva::document
