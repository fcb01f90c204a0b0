// screen_test.cpp -- KONVA's screen routines over the video memory.
#include "konva/screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/video.h"

namespace konva {
namespace {

// The screen routines pick the mono segment in video mode 7 and the colour segment otherwise, so
// these tests need a mode other than 7.
uint8_t* memory() {
    return dos::video_memory(dos::kColourSegment);
}

std::string row_text(int row) {
    std::string text;
    for (int c = 0; c < kColumns; ++c)
        text += static_cast<char>(memory()[cell(row, c)]);
    // A blank row comes out as "": find_last_not_of gives npos, and npos + 1 wraps to 0. With
    // trailing blanks dropped, a written blank at the end of a row looks the same as a cleared
    // cell.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Screen : public testing::Test {
  protected:
    // Clearing in 0x07 and then switching to 0x1E lets a test tell from the attribute alone
    // whether a cell was written after the clearing.
    void SetUp() override {
        screen_state.screen_attribute = 0x07;
        clear_screen();
        screen_state.screen_attribute = 0x1E;
    }
    // screen_state is global and outlives the fixture, so the default goes back for whatever test
    // runs next.
    void TearDown() override { screen_state.screen_attribute = 0x07; }
};

TEST_F(Screen, AOneLineTextIsWrittenOnlyAtItsCell) {
    write_at(20, 19, "Not a valid choice.");
    EXPECT_EQ(row_text(20), std::string(19, ' ') + "Not a valid choice.");
    for (int r = 0; r < kRows; ++r) {
        if (r == 20) continue;
        EXPECT_EQ(row_text(r), "") << r;
    }
    EXPECT_EQ(memory()[cell(20, 19) + 1], 0x1E);
    EXPECT_EQ(memory()[cell(20, 18) + 1], 0x07) << "cells around it keep theirs";
}

TEST_F(Screen, CarriageReturnsCountRowsFromOneWhateverTheStartCell) {
    screen_write("ab\r\ncd\r\nef", cell(10, 40), 2000);
    EXPECT_EQ(row_text(10), std::string(40, ' ') + "ab");
    EXPECT_EQ(row_text(1), "cd");
    EXPECT_EQ(row_text(2), "ef");
    screen_write("\r\nfirst", cell(20, 5), 2000);
    EXPECT_EQ(row_text(1), "first");
}

TEST_F(Screen, TheCountLimitsCharactersAndReturns) {
    screen_write("abcdef", cell(0, 0), 4);
    EXPECT_EQ(row_text(0), "abcd");
    screen_write("\r\nxyz", cell(0, 0), 3);  // the return counts one
    EXPECT_EQ(row_text(1), "xy");
}

TEST_F(Screen, TextNeverRunsPastTheVideoMemory) {
    uint8_t* mono = dos::video_memory(dos::kMonoSegment);
    uint8_t mono_start[4] = {mono[0], mono[1], mono[2], mono[3]};
    // Column 75 leaves five cells before the end of the memory at byte 4000. The digits 5 to 9
    // still advance the position but are not stored.
    screen_write("0123456789", cell(24, 75), 2000);
    EXPECT_EQ(row_text(24), std::string(75, ' ') + "01234");
    std::string returns(30, '\r');
    screen_write((returns + "z").c_str(), 0, 2000);
    clear_cells(cell(24, 70), 500);
    EXPECT_EQ(row_text(24), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mono[i], mono_start[i]) << "the other memory is untouched";
}

TEST_F(Screen, ClearCellsBlanksInTheScreenAttribute) {
    write_at(5, 0, std::string(80, 'x').c_str());
    write_at(6, 0, "yyyyyyy");
    screen_state.screen_attribute = 0x70;
    clear_cells(cell(5, 10), 75);  // the rest of row 5 and 5 cells of row 6
    EXPECT_EQ(row_text(5), std::string(10, 'x'));
    EXPECT_EQ(row_text(6), "     yy");
    EXPECT_EQ(memory()[cell(6, 4) + 1], 0x70);
    EXPECT_EQ(memory()[cell(6, 5) + 1], 0x1E);
}

TEST(Pause, ElapsedSecondsWrapAtTheMinute) {
    struct Case {
        int start, now, elapsed;
    };
    // From 59 to 1 the sum is (1 - 59 + 60) % 60 = 2. The largest result is 59, because a full
    // minute reads as 0 again.
    const Case kCases[] = {{10, 10, 0}, {10, 12, 2}, {59, 59, 0},
                           {59, 0, 1},  {59, 1, 2},  {0, 59, 59}};
    for (const Case& c : kCases) {
        EXPECT_EQ(seconds_elapsed(c.start, c.now), c.elapsed) << c.start << " to " << c.now;
    }
}

// A pause on the virtual clock: it lasts until more than its seconds have
// passed on the clock, and gives up its time slice at every reading that
// finds it not over (on the host's clock each of those sleeps, so that a
// pause costs no processor time; a pause that spun would release none).
TEST(Pause, OutlastsItsSecondsAndReleasesTheTimeSliceBetweenReadings) {
    setenv("DOSCLOCK", "fast", 1);
    dos::startup_command_line();
    for (int seconds : {1, 8}) {
        const dos::VirtualClockCounts before = dos::virtual_clock_counts();
        pause_seconds(seconds);
        const dos::VirtualClockCounts after = dos::virtual_clock_counts();
        const int64_t readings = after.readings - before.readings;
        EXPECT_GE(readings, seconds + 2)
            << "the first reading, then more than " << seconds << " s of the clock";
        EXPECT_GE(after.slices_released - before.slices_released, readings - 2)
            << "a time slice between every two readings in " << seconds << " s";
    }
    unsetenv("DOSCLOCK");
    dos::startup_command_line();
}

}  // namespace
}  // namespace konva
