// video.h -- the BIOS video services (INT 10h) and the text-mode video
// memory, for KONVA's screen.
//
// The screen is 80 x 25 cells of (character, attribute) in a 4000-byte video
// memory at segment 0xB800 in mode 3 (colour) and 0xB000 in mode 7
// (monochrome, DOSVIDEO=mono).  Only the memory of the current mode is
// shown.  The program writes that memory directly; the layer shows it on the
// terminal (or as a text frame when standard output is not a terminal) each
// time the program waits for a key or the clock.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr int kVideoMemoryBytes = 4000;

struct VideoMode {
    uint8_t mode;     // AL: 3 or 7
    uint8_t columns;  // AH: 80
    uint8_t page;     // BH: 0
};

// 10h/0Fh.
VideoMode bios_get_video_mode();
// 10h/02h: row and column of the cursor on `page` (only page 0 exists);
// a row beyond 24 puts the cursor below the screen, where it is hidden.
void bios_set_cursor(uint8_t page, uint8_t row, uint8_t column);
// 10h/03h: the cursor as (row << 8) | column.
uint16_t bios_get_cursor(uint8_t page);
// 10h/08h: attribute in the high byte, character in the low byte, of the
// cell under the cursor.
uint16_t bios_read_char_attr(uint8_t page);
// 10h/09h: `count` copies of `character` in `attribute` from the cursor on;
// the cursor does not move.
void bios_write_char_attr(uint8_t character, uint8_t attribute, uint16_t count, uint8_t page);
// 10h/0Ah: the same, keeping the attributes of the cells.
void bios_write_char(uint8_t character, uint16_t count, uint8_t page);
// 10h/0Eh: teletype output at the cursor: BEL sounds, BS moves left, CR to
// the row start, LF down a row; the screen scrolls up at the bottom.
void bios_teletype(uint8_t character, uint8_t page);

// The video memory at `segment` (0xB800 or 0xB000): 4000 bytes, character
// then attribute for each cell, row by row.  nullptr for any other segment.
uint8_t* video_memory(uint16_t segment);

}  // namespace dos
