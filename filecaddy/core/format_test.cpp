// The formatter behind every formatted text: the same results as printf
// for the conversions the program uses, and cut, never overrun, when the
// buffer is too small.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "filecaddy/core/console.h"

namespace filecaddy {
namespace {

// Compares format_to with the C library's snprintf, then checks what happens when the buffer is
// too small. The helper runs the same format and arguments through both and expects equal text and
// length. The lengths can only agree while the text fits in 256 bytes, because format_to returns
// the cut length.
template <typename... Args>
void expect_like_printf(const char* format, Args... args) {
    char ours[256];
    char theirs[256];
    size_t length = format_to(ours, sizeof ours, format, args...);
    std::snprintf(theirs, sizeof theirs, format, args...);
    EXPECT_STREQ(ours, theirs) << "format " << format;
    EXPECT_EQ(length, std::string(theirs).size()) << "format " << format;
}

TEST(FormatText, AgreesWithPrintf) {
    expect_like_printf("%-4d|%4d|%d|%d", 12, 12, -5, 0);
    expect_like_printf("%2d,%4d %2d:%1d%1d", 5, 1985, 2, 0, 7);
    expect_like_printf("(%6ld) (%6ld) (%7ld)", 987L, 1000000L, -42L);
    expect_like_printf("%10lu|%-10lu|%lu", 4294967295UL, 7UL, 0UL);
    expect_like_printf("%-12s|%12s|%s|%-3s", "README.DOC", "X", "", "N/A");
    expect_like_printf("%.3s|%-5.2s|", "ABCDEF", "XYZ");
    expect_like_printf("%c%c%-3c|%3c", 'A', ' ', 'B', 'C');
    expect_like_printf("%05d|%-05d|%05d|%x|%X|%04X", 42, 42, -42, 255, 255, 0xAB);
    expect_like_printf("%*d|%-*s|%.*s", 6, 33, 5, "ab", 2, "abc");
    expect_like_printf("100%% %s", "done");
    expect_like_printf("%u %i %hd", 3000000000U, -7, static_cast<short>(12));
    expect_like_printf("%.3d|%5.3d", 7, -7);
    // Empty texts leave nothing but padding, here 32 and 43 blanks.
    expect_like_printf("%32s|%43s|", "", "");
}

TEST(FormatText, CutsTextThatDoesNotFit) {
    char out[8];
    // Filled with a non-zero byte so that a missing NUL would show.
    std::memset(out, 'x', sizeof out);
    size_t length = format_to(out, sizeof out, "%s-%d", "ABCDEFGHIJ", 12345);
    // Seven characters and the NUL fill the buffer, so the dash and the number are dropped.
    EXPECT_EQ(length, 7u);
    EXPECT_STREQ(out, "ABCDEFG");
    char one[1];
    EXPECT_EQ(format_to(one, sizeof one, "%s", "ABC"), 0u);
    EXPECT_EQ(one[0], '\0');
}

}  // namespace
}  // namespace filecaddy
