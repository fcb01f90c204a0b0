// video_test.cpp -- the BIOS video services over the video memory, and the
// text frames written when standard output is not a terminal.
#include "platform/video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/internal.h"
#include "tests/support/child.h"

namespace dos {
namespace {

uint8_t* screen() {
    return video_memory(kColourSegment);
}

void blank_screen(uint8_t attribute = 0x07) {
    for (int i = 0; i < kVideoMemoryBytes; i += 2) {
        screen()[i] = ' ';
        screen()[i + 1] = attribute;
    }
}

std::string row_text(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c)
        text += static_cast<char>(screen()[2 * (row * 80 + c)]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

uint8_t attribute_at(int row, int column) {
    return screen()[2 * (row * 80 + column) + 1];
}

TEST(VideoMode, StartsInColourTextWithBothMemories) {
    VideoMode mode = bios_get_video_mode();
    EXPECT_EQ(mode.mode, 3);
    EXPECT_EQ(mode.columns, 80);
    EXPECT_EQ(mode.page, 0);
    EXPECT_NE(video_memory(kColourSegment), nullptr);
    EXPECT_NE(video_memory(kMonoSegment), nullptr);
    EXPECT_NE(video_memory(kColourSegment), video_memory(kMonoSegment));
    EXPECT_EQ(video_memory(0xA000), nullptr);
}

struct Teletype {
    const char* what;
    int row, column;  // the cursor before
    std::string text;
    int end_row, end_column;
    int check_row;
    const char* row_after;
};

class TeletypeOutput : public testing::TestWithParam<Teletype> {};

TEST_P(TeletypeOutput, WritesAndMovesTheCursor) {
    const Teletype& t = GetParam();
    blank_screen();
    bios_set_cursor(0, static_cast<uint8_t>(t.row), static_cast<uint8_t>(t.column));
    for (char c : t.text)
        bios_teletype(static_cast<uint8_t>(c), 0);
    EXPECT_EQ(bios_get_cursor(0), (t.end_row << 8) | t.end_column) << t.what;
    EXPECT_EQ(row_text(t.check_row), t.row_after) << t.what;
}

const Teletype kTeletype[] = {
    {"text", 3, 5, "ab", 3, 7, 3, "     ab"},
    {"carriage return", 3, 5, "ab\rc", 3, 1, 3, "c    ab"},
    {"line feed keeps the column", 3, 5, "a\nb", 4, 7, 4, "      b"},
    {"backspace", 3, 5, "ab\bc", 3, 7, 3, "     ac"},
    {"backspace at the row start", 3, 0, "\bx", 3, 1, 3, "x"},
    {"bell writes nothing", 3, 0, "\ax", 3, 1, 3, "x"},
    {"wrap at the last column", 3, 79, "xy", 4, 1, 4, "y"},
    {"scroll at the bottom", 24, 0, "last\r\nnew", 24, 3, 23, "last"},
};

INSTANTIATE_TEST_SUITE_P(Bios, TeletypeOutput, testing::ValuesIn(kTeletype));

TEST(TeletypeScroll, TheNewRowTakesTheAttributeUnderTheCursor) {
    blank_screen(0x1E);
    bios_set_cursor(0, 0, 0);
    bios_teletype('T', 0);
    bios_set_cursor(0, 24, 0);
    bios_teletype('\n', 0);
    EXPECT_EQ(row_text(0), "") << "the top row went up and out";
    EXPECT_EQ(attribute_at(24, 0), 0x1E);
    EXPECT_EQ(attribute_at(24, 79), 0x1E);
    EXPECT_EQ(bios_get_cursor(0), 24 << 8);
}

TEST(WriteCharacter, WritesCopiesAtTheCursorWithoutMovingIt) {
    blank_screen(0x17);
    bios_set_cursor(0, 5, 78);
    bios_write_char_attr('A', 0x4F, 3, 0);  // runs on into the next row
    EXPECT_EQ(row_text(5), std::string(78, ' ') + "AA");
    EXPECT_EQ(row_text(6), "A");
    EXPECT_EQ(attribute_at(6, 0), 0x4F);
    EXPECT_EQ(bios_get_cursor(0), (5 << 8) | 78);
    bios_write_char('b', 1, 0);
    EXPECT_EQ(row_text(5), std::string(78, ' ') + "bA");
    EXPECT_EQ(attribute_at(5, 78), 0x4F) << "0Ah keeps the attribute of the cell";
    EXPECT_EQ(bios_read_char_attr(0), 0x4F00 | 'b');
}

TEST(WriteCharacter, NothingIsWrittenBelowTheScreen) {
    blank_screen();
    bios_set_cursor(0, 25, 13);
    bios_write_char_attr('Z', 0x70, 100, 0);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(row_text(r), "") << r;
    EXPECT_EQ(bios_read_char_attr(0), 0x0720);
}

// ---- frames

// Runs the wait hook with standard output sent to a file; returns what was
// written.
std::string frame_on_wait() {
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    detail::run_wait_hook();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

TEST(Frames, AreTheRowsAsTextThenAFormFeedLineOnlyWhenChanged) {
    bios_get_video_mode();  // the screen is set up
    blank_screen();
    std::memcpy(screen() + 2 * (80 + 2), "H\x07i\x07", 4);
    screen()[2 * (24 * 80 + 79)] = static_cast<uint8_t>('\xCD');
    screen()[2 * (3 * 80)] = 0;  // a NUL cell shows as a blank
    std::string expected = "\n  Hi\n" + std::string(22, '\n') + std::string(79, ' ') + "\xCD\n\f\n";
    EXPECT_EQ(frame_on_wait(), expected);
    EXPECT_EQ(frame_on_wait(), "") << "nothing changed, no frame";
    screen()[1] = 0x70;
    EXPECT_EQ(frame_on_wait(), "") << "an attribute alone does not change the text";
    screen()[0] = '!';
    EXPECT_EQ(frame_on_wait().substr(0, 2), "!\n");
}

// The critical-error question of a program with a video screen: on the two
// bottom rows, the cursor after it; the answer puts back the rows and the
// cursor.  The frames show the question at the key wait, and the screen as
// it was when the program ends.
TEST(CriticalQuestion, TakesTheBottomRowsAndPutsThemBack) {
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("xF", [] {
        bios_get_video_mode();
        blank_screen(0x1E);
        for (auto [row, text] : {std::pair{23, "word"}, std::pair{24, "end"}}) {
            for (int c = 0; text[c] != 0; ++c)
                screen()[2 * (row * 80 + c)] = static_cast<uint8_t>(text[c]);
        }
        bios_set_cursor(0, 5, 7);
        detail::raise_critical(CriticalError{0, 3, true, nullptr});
        uint16_t cursor = bios_get_cursor(0);
        bios_teletype('*', 0);
        // The cells of the question kept the colours of their rows.
        if (attribute_at(24, 0) != 0x1E || cursor != (5 << 8 | 7)) bios_teletype('!', 0);
    });
    EXPECT_EQ(run.exit_code, 0);
    const std::string question = std::string(23, '\n') +
                                 "Write protect error writing drive D\n"
                                 "Abort, Retry, Fail?\n\f\n";
    const std::string after = std::string(5, '\n') + std::string(7, ' ') + "*\n" +
                              std::string(17, '\n') + "word\nend\n\f\n";
    EXPECT_EQ(run.output, question + after);
}

}  // namespace
}  // namespace dos
