// print_text.cpp -- a text on the printer device PRN:, followed by a form
// feed: for the P command and for library mode's members.
//
// The printer gets the lines the viewer's reading and filter would give,
// made in one pass (printer_text.h).  They are gathered in a fixed buffer
// and handed to the printer a block at a time, so a long file costs a few
// DOS writes and not one per line; what a failed write means is unchanged
// (the file's printing stops there and no form feed follows).
#include "filecaddy/text/print_text.h"

#include <algorithm>
#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/program.h"
#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/printer_text.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

// The printer is written in whole blocks of 128 KiB, the largest it takes
// in one piece (half as many hand-overs as 64 KiB); the buffer has room for
// what one more step of make_printer_text may add behind a full block.
constexpr size_t kOutputBlockBytes = 128 * 1024;
constexpr size_t kOutputBytes = kOutputBlockBytes + kPrinterTextMinimumRoom;
constexpr uint8_t kFormFeed = 0x0C;

struct PrintState {
    PrinterText text;
    uint8_t output[kOutputBytes];  // waiting for the printer
    size_t output_used;
};
PrintState print_state;

// Hands up to `count` waiting bytes to the printer and moves the rest to the
// front; false when the write failed (nothing is left waiting then).
bool flush_output(size_t count) {
    count = std::min(count, print_state.output_used);
    const size_t rest = print_state.output_used - count;
    print_state.output_used = 0;
    if (count == 0) return true;
    const int32_t written = dos::write(file_slots.printer_output, print_state.output, count);
    if (written != static_cast<int32_t>(count)) return false;
    std::memmove(print_state.output, print_state.output + count, rest);
    print_state.output_used = rest;
    return true;
}

}  // namespace

bool ask_wordstar_printing() {
    put_text("\n\nPrint File(s) In WordStar Format (Y/N)? ");
    return ask_yes_no() == 'Y';
}

bool open_printer() {
    print_state.output_used = 0;
    const int handle = dos::open("PRN:", dos::kReadWriteAccess);
    if (handle < 0) {
        show_alert("Printer NOT Ready.");
        return false;
    }
    file_slots.printer_output = handle;
    return true;
}

void close_printer() {
    dos::close(file_slots.printer_output);
    file_slots.printer_output = 0;
}

int print_text(LineReader& reader, const char* name, bool wordstar) {
    put_format("\nPrinting  --> %s", name);
    PrinterText& text = print_state.text;
    start_printer_text(text, wordstar);
    bool written = true;
    while (written) {
        print_state.output_used +=
            make_printer_text(reader, text, print_state.output + print_state.output_used,
                              kOutputBytes - print_state.output_used);
        if (text.ended) break;
        written = flush_output(kOutputBlockBytes);
    }
    // The form feed goes out in a write shorter than a whole block: the
    // printer has taken the text, or has failed, when that write returns
    // (the blocks before it may still be under way while the next is made).
    if (written && print_state.output_used + 1 >= kOutputBlockBytes) {
        written = flush_output(kOutputBlockBytes);
    }
    if (written) {
        print_state.output[print_state.output_used++] = kFormFeed;
        written = flush_output(kOutputBytes);
    }
    if (!written) {
        show_alert("Printer NOT Ready. Aborting.");
        return 1;
    }
    return 0;
}

}  // namespace filecaddy
