// wordstar_filter.h -- the line filter of the viewer and the printer: tab
// expansion and, for WordStar documents, the high bit of every byte cleared.
#pragma once

#include <cstddef>

namespace filecaddy {

// The room a line of `line_bytes` bytes needs once filtered: every byte may
// be a tab, and a tab becomes at most 9 blanks; one more for the NUL.
constexpr size_t filtered_capacity(size_t line_bytes) {
    return line_bytes * 9 + 1;
}

// Filters the NUL-ended text in `line` in place and returns its new length.
//
// A tab at position i is replaced by blanks at positions i to t, both
// included, where t is (i + 8) rounded down to a multiple of 8; the text
// after it goes on at t + 1.  With `wordstar` set, every other byte loses
// bit 7 (WordStar marks soft spaces, soft returns and the last letter of a
// word that way).  The tab test comes first, so 0x89 is not expanded: in
// WordStar mode it becomes a plain, unexpanded tab.  Other control bytes are
// passed as they are.
//
// `capacity` is the size of the buffer.  With a buffer of
// filtered_capacity(strlen(line)) bytes every tab is expanded; in a smaller
// one a tab whose blanks would not leave room for the rest of the line
// becomes a single blank, so the buffer is never overrun.
size_t filter_line(char* line, size_t capacity, bool wordstar);

}  // namespace filecaddy
