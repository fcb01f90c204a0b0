// Tests of the digits of a typed byte.
#include "konva/menus/hex_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace konva {
namespace {

// Feeds strings of typed keys to HexByteState and checks the step given back for each key as well
// as the last byte completed. The table holds one row per case, and the parameterized test runs
// once for each row. A single state object lives through all the keys of a case, so a first digit
// wrongly kept after Enter or a refused key would spoil the steps that follow.
struct HexCase {
    const char* name;
    std::string keys;
    std::vector<HexStep> steps;
    int value;  // of the last kByte, -1 when none
};

const HexCase kCases[] = {
    {"two_digits_give_the_byte_at_once", "0D", {HexStep::kPending, HexStep::kByte}, 0x0D},
    {"lower_case", "af", {HexStep::kPending, HexStep::kByte}, 0xAF},
    {"highest", "FF", {HexStep::kPending, HexStep::kByte}, 0xFF},
    {"enter_alone_is_done", "\r", {HexStep::kDone}, -1},
    {"enter_drops_a_single_digit", "7\r", {HexStep::kPending, HexStep::kDone}, -1},
    {"backspace_restarts", "\b", {HexStep::kRestart}, -1},
    {"h_as_first_digit_refused", "H", {HexStep::kIllegal}, -1},
    {"bad_second_digit_starts_the_byte_again",
     "1g23",
     {HexStep::kPending, HexStep::kIllegal, HexStep::kPending, HexStep::kByte},
     0x23},
    {"neighbours_of_the_digit_ranges", "/:@G`g", std::vector<HexStep>(6, HexStep::kIllegal), -1},
    {"bytes_follow_one_another",
     "0a0D",
     {HexStep::kPending, HexStep::kByte, HexStep::kPending, HexStep::kByte},
     0x0D},
};

class HexDigits : public testing::TestWithParam<HexCase> {};

TEST_P(HexDigits, Steps) {
    const HexCase& c = GetParam();
    HexByteState state;
    std::vector<HexStep> steps;
    int value = -1;
    for (char key : c.keys) {
        uint8_t byte = 0;
        // Where char is signed, a key of 0x80 or above would reach take() as a negative number;
        // the cast keeps it within 0 to 255.
        const HexStep step = state.take(static_cast<uint8_t>(key), byte);
        // Later bytes replace earlier ones: "0a0D" completes 0x0A, then 0x0D, and 0x0D is
        // compared.
        if (step == HexStep::kByte) value = byte;
        steps.push_back(step);
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Keys, HexDigits, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace konva
