// screen_text.h -- builds the multi-line texts that screen_write draws (the
// banner, the menus, the help pages) from a table of (row, column, text):
// each row is reached with a carriage return and line feed, the column with
// blanks.  Drawn from cell 0, the text puts every line at its place.
#pragma once

#include <cstddef>

namespace konva {

struct TextLine {
    int row;
    int column;
    const char* text;
};

// Writes the text for `lines` (in reading order) into `out` of `capacity`
// bytes, NUL-terminated.  Returns its length.
size_t compose_screen_text(const TextLine* lines, size_t count, char* out, size_t capacity);

}  // namespace konva
