// Tests of the caret form of outside names: controls shown, other text as is.
#include "platform/visible.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Visible, ShowsControlsInCaretForm) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case kCases[] = {
        {"PLAIN.TXT", "PLAIN.TXT"},
        {"a\x1B]0;x\x07z", "a^[]0;x^Gz"},  // a title set by escape sequence
        {"\x01\x1F\x7F", "^A^_^?"},
        {"\xC2\x9B"
         "2J",
         "M-^[2J"},  // C1 CSI written in UTF-8
        {"\xC2\x80\xC2\x9F", "M-^@M-^_"},
        {"caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0"},  // letters and NBSP stay
        {"end\xC2", "end\xC2"},                            // a lead byte cut off
        {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(std::string(dos::visible(c.text)), c.shown) << c.text;
    }
}

TEST(Visible, TextLivesUntilTheFourthCallAfter) {
    const char* first = dos::visible(
        "\x1B"
        "1");
    dos::visible("2");
    dos::visible("3");
    dos::visible("4");
    EXPECT_EQ(std::string(first), "^[1");
}

}  // namespace
