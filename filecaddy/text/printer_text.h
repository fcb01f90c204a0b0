// printer_text.h -- the bytes a text becomes on the printer, made in one
// pass over the reader's block.
//
// The printer gets each line as read_text_line reads it into a buffer of 448
// bytes (at most 447 bytes a line), passed through filter_line, with a
// carriage return put before every line feed of the filtered line.  Going
// through those two routines a line at a time costs several passes over
// every byte; this does the same work in one, and gives the same bytes:
// - a line ends at a line feed, a Ctrl-Z after some bytes, or its 447th
//   byte, and the tab stops count from the start of each line;
// - the text ends at its end or at a Ctrl-Z that begins a line;
// - a NUL byte read into a line ends what filter_line sees of it, so the
//   rest of that line (its line feed too) is not printed;
// - under the WordStar switch 0x8A becomes a line feed and so gets its
//   carriage return, 0x89 a tab that is not expanded, 0x80 a NUL that is
//   printed.
// The viewer and the tests keep the line-at-a-time routines; the tests
// check this against them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filecaddy/text/line_reader.h"

namespace filecaddy {

// The vector instructions the text is made with: the same bytes come out
// of each.  On x86-64 the widest the processor has is chosen when the
// program runs, so one program runs on any of them.
enum class TextLanes : uint8_t {
    kPortable,  // sixteen bytes at a time, the compiler's vectors
    kAvx2,      // 32 bytes at a time
    kAvx512,    // 64 bytes at a time
};

// The widest the processor running the program has.
TextLanes widest_text_lanes();

// Where the printing of one text stands between two calls.
struct PrinterText {
    bool wordstar = false;
    TextLanes lanes = TextLanes::kPortable;
    bool ended = false;   // the text has ended: nothing more comes
    uint32_t stored = 0;  // bytes of the current line read so far
    // The filtered length of the line so far, or a number with the same
    // remainder by 8: that is all the tab stops need.
    uint32_t column = 0;
    bool cut = false;  // the line held a NUL: the rest of it is not printed
};

// The least room make_printer_text needs to make progress: enough for a
// whole chunk of 64 bytes that are all tabs, so that the fast path never
// stops for room while the call goes on.
constexpr size_t kPrinterTextMinimumRoom = 640;

// Starts a text.
void start_printer_text(PrinterText& text, bool wordstar, TextLanes lanes = widest_text_lanes());

// Reads on from `reader` and writes the printer bytes into `out` (of `room`
// bytes); returns how many it wrote.  Stops when the text ends (`ended`
// set) or when fewer than kPrinterTextMinimumRoom bytes of room are left;
// the caller then hands the bytes to the printer and calls again.
size_t make_printer_text(LineReader& reader, PrinterText& text, uint8_t* out, size_t room);

}  // namespace filecaddy
