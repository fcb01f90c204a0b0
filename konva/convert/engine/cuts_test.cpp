// cuts_test.cpp -- every converter's byte rules over one document that holds
// the constructs of all the formats at the start of the text, of a line, of
// a paragraph and inside a line, cut by the end of a read unit at every
// position: the output is that of the text fed whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "konva/convert/multimate/multimate_rules.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_writer_rules.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/testing/convert_test_support.h"

namespace konva {
namespace {

using konva::testing::outputs_that_differ_when_cut;

// Hands the rule objects themselves one built-up text, with no files and no block engine between,
// and expects an empty list of outputs that change when the text is cut. The text is built once
// and shared: each construct is repeated at the start, after a line break, after an empty line and
// after a word, so that rules depending on the position in a line meet it in each state. All rule
// sets get the constructs of all formats, so bytes foreign to a format are cut as well.
const std::string& document() {
    static const std::string text = [] {
        // Literals are split where the letter b follows a hex escape, because b is a hex digit and
        // would be taken into the escape. Adjacent literals join, so a comma left out between two
        // constructs would silently merge them.
        const std::vector<std::string> constructs = {
            // WordStar
            ".op 3\r\n", "\xA0\xA0\xA0indented\x8D\n\xA0\xA0\xA0more", "\x8D\n", "\x8D\x8A\x8D\x8A",
            "\x02"
            "b\x02",
            "\x13u\r\nl\x13", "\x14\x16\x1F", "\xE1\xA0z", ".",
            // ASCII
            "   lead", "\tx", "  \t  y", "a  b", "a   \t   b", "\r\n", "\r\n\r\n", "\r\n   ", "\r",
            "\n", "\x1A", "\xE9",
            // WordStar 2000
            "\x7F\x05\x7F", "\x7F\x03\x7F", "\x7F\x7F",
            "\x7F\x02 \x89\x01 \x02\x7F"
            "s",
            "\x7F\x1F\x7F",
            // Xywrite
            "\xAEMDBO\xAF"
            "b\xAEMDNM\xAF",
            "\xAELM5\xAF", "\xAE", "\xAF", std::string(70, 'x') + " y"};
        std::string t;
        for (const char* place : {"", "\r\n", "\r\n\r\n", "w "}) {
            for (const std::string& construct : constructs)
                t += place + construct;
        }
        return t;
    }();
    return text;
}

// Rules has to be named at the call, since it cannot be deduced from a lambda. Passing a factory
// instead of an object lets a run begin with rules that carry no state from another.
template <class Rules>
void expect_cuts_change_nothing(const char* name, std::function<Rules()> make) {
    // Comparing with an empty vector makes a failure print the entries that differ.
    EXPECT_EQ(outputs_that_differ_when_cut(make, document()), std::vector<std::string>{}) << name;
}

TEST(ReadUnitCuts, NoConverterDependsOnWhereTheUnitEnds) {
    expect_cuts_change_nothing<multimate::WordStarToMultimate>(
        "wordstar to multimate", [] { return multimate::WordStarToMultimate{}; });
    expect_cuts_change_nothing<multimate::AsciiToMultimate>(
        "ascii to multimate", [] { return multimate::AsciiToMultimate{}; });
    expect_cuts_change_nothing<ws2000::AsciiToWs2000>("ascii to ws2000",
                                                      [] { return ws2000::AsciiToWs2000{}; });
    expect_cuts_change_nothing<ws2000::WordStarToWs2000>("wordstar to ws2000",
                                                         [] { return ws2000::WordStarToWs2000{}; });
    expect_cuts_change_nothing<ws2000::ToWordStar>("ws2000 to wordstar",
                                                   [] { return ws2000::ToWordStar{}; });
    expect_cuts_change_nothing<ws2000::ToAscii>("ws2000 to ascii",
                                                [] { return ws2000::ToAscii{}; });
    expect_cuts_change_nothing<ws2000::ToXywrite>("ws2000 to xywrite",
                                                  [] { return ws2000::ToXywrite{}; });
    expect_cuts_change_nothing<ws2000::ToMultimate>("ws2000 to multimate",
                                                    [] { return ws2000::ToMultimate{}; });
    // The width is set inside the factory, so every object it makes starts with it.
    for (uint8_t width : {0, 5}) {
        expect_cuts_change_nothing<xywrite::WordStarToXywrite>("wordstar to xywrite", [width] {
            xywrite::WordStarToXywrite rules;
            rules.reset(width);
            return rules;
        });
    }
    expect_cuts_change_nothing<xywrite::XywriteToWordStar>(
        "xywrite to wordstar", [] { return xywrite::XywriteToWordStar{}; });
    expect_cuts_change_nothing<xywrite::XywriteToAscii>("xywrite to ascii",
                                                        [] { return xywrite::XywriteToAscii{}; });
    expect_cuts_change_nothing<xywrite::AsciiToXywrite>("ascii to xywrite",
                                                        [] { return xywrite::AsciiToXywrite{}; });
}

}  // namespace
}  // namespace konva
