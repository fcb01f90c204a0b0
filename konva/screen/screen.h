// screen.h -- KONVA's screen and keyboard layer: text written straight into
// the video memory of the current mode, the BIOS cursor and teletype, timed
// pauses, and the key reads whose echo lands on that screen.
#pragma once

#include <cstdint>

#include "konva/line_record.h"
#include "platform/dos.h"

namespace konva {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kCells = kRows * kColumns;

struct ScreenState {
    // The attribute every character and every blank is written in: the one
    // under the cursor when KONVA started, so that KONVA keeps the colours
    // of the screen it was started from.
    uint8_t screen_attribute = 0x07;
};
extern ScreenState screen_state;

// The byte offset of a cell in video memory.
constexpr uint16_t cell(int row, int column) {
    return static_cast<uint16_t>(2 * (kColumns * row + column));
}

// Writes `text` from the cell at byte offset `start` in the screen attribute.  A
// carriage return moves to the start of row 1 for the first one, row 2 for
// the second, ... whatever the start cell; the line feed after it is skipped.
// Stops at the NUL or after `max_count` characters (each carriage return
// counts one as well).
void screen_write(const char* text, uint16_t start, int max_count);
// Blanks in the screen attribute over `count` cells from byte offset `start`.
void clear_cells(uint16_t start, int count);
void clear_screen();
// BIOS cursor, display page 0.  Row 25 hides the cursor below the screen.
void set_cursor(int row, int column);
// Running text through the BIOS teletype: moves the cursor, scrolls.
void tty_write(const char* text);
// Waits at least n and less than n + 1 seconds of the DOS clock.
void pause_seconds(int n);
// The seconds from `start_second` to `now_second` of the DOS clock, across
// a minute boundary too (what pause_seconds counts).
int seconds_elapsed(int start_second, int now_second);

// One-line helpers over the routines above.
void write_at(int row, int column, const char* text);
void clear_row(int row);

// ---- keys

// DOS 01h: one key, echoed at the cursor of the video screen; an extended
// key gives 0 and the next read its scan code (not echoed).
int read_key_echo();
// DOS 08h: one key without echo (extended keys as above).
int read_key_no_echo();
// BIOS 16h: scan code in the high byte, character in the low byte.
uint16_t bios_read_key();
// BIOS 10h/0Ah: writes one copy of `c` at the cursor, cursor not moved.
void echo_at_cursor(uint8_t c);
// While one lives, Ctrl-Z is a key of what is being typed (a byte of a
// sequence, a character of a name) rather than a stop of the program.
class TypedKeys {
  public:
    TypedKeys() : stops_before_(dos::set_ctrl_z_stops(false)) {}
    ~TypedKeys() { dos::set_ctrl_z_stops(stops_before_); }
    TypedKeys(const TypedKeys&) = delete;
    TypedKeys& operator=(const TypedKeys&) = delete;

  private:
    bool stops_before_;
};

// DOS 0Ah into `record` (capacity byte, count, characters), echoed on the
// video screen; the closing carriage return is then replaced by a NUL.
// Returns the count typed; Ctrl-Z is one of the keys it takes.
template <int Capacity>
int line_input(LineRecord<Capacity>& record);
int line_input(uint8_t* dos_record);

template <int Capacity>
int line_input(LineRecord<Capacity>& record) {
    record.capacity = Capacity;
    return line_input(record.dos_record());
}

}  // namespace konva
