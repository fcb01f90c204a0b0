// print.cpp -- the P command: print the file at the pointer, or every tagged
// or untagged file, on the printer device PRN:, each followed by a form feed.
//
// The printer gets the lines the viewer's reading and filter would give,
// made in one pass (printer_text.h).  They are gathered in a fixed buffer
// and handed to the printer a block at a time, so a long file costs a few
// DOS writes and not one per line; what a failed write means is unchanged
// (the file's printing stops there and no form feed follows).
#include <algorithm>
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/commands/line_reader.h"
#include "filecaddy/commands/print_text.h"
#include "filecaddy/commands/printer_text.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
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
    bool stop;  // a printer write failed: the walk ends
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

// Prints entry `index`; 1 when printing must stop.
int print_entry(int index, bool wordstar) {
    const FileEntry& entry = file_table.entries[index];
    char path[kFullPathBytes];
    entry_path(entry, path);
    const int handle = dos::open(path, dos::kReadOnlyAccess);
    if (handle < 0) {
        diskette_changed();
        return 1;
    }
    file_slots.text_file = handle;
    start_reading(text_reader, handle);
    const int stop = print_text(text_reader, entry.name, wordstar);
    dos::close(handle);
    file_slots.text_file = 0;
    return stop;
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

void print_files(uint8_t) {
    print_state.stop = false;
    const bool wordstar = ask_wordstar_printing();
    if (!open_printer()) return;
    if (settings.mode == 'S') {
        print_entry(file_table.pointer, wordstar);
    } else {
        const char wanted = ask_tagged_or_untagged("Print");
        if (wanted != 0) {
            put_text("\n\n");
            for (int i = 0; i < file_table.count && !print_state.stop; ++i) {
                FileEntry& entry = file_table.entries[i];
                // Directories (".", ".." and the others are untagged entries
                // too) are passed over: one cannot be opened, and the walk
                // would end in the changed-diskette recovery, which reads the
                // directory again and loses every mark.
                if (entry.tag != wanted || is_directory(entry)) continue;
                if (print_entry(i, wordstar) != 0) {
                    print_state.stop = true;
                } else {
                    mark_processed(entry);
                }
            }
        }
    }
    close_printer();
}

}  // namespace filecaddy
