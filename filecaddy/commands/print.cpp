// print.cpp -- the P command: print the file at the pointer, or every tagged
// or untagged file, on the printer device PRN:, each followed by a form feed.
//
// Lines go through the same filter as the viewer's.  They are gathered in a
// fixed buffer and handed to the printer a block at a time, so a long file
// costs a few DOS writes and not one per line; what a failed write means is
// unchanged (the file's printing stops there and no form feed follows).
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/commands/line_reader.h"
#include "filecaddy/commands/print_text.h"
#include "filecaddy/commands/wordstar_filter.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

constexpr size_t kPrintLineBytes = 448;  // lines of at most 447 bytes
constexpr size_t kPrintLineCapacity = filtered_capacity(kPrintLineBytes - 1);
// Room for a filtered line with a carriage return before each of its bytes.
constexpr size_t kOutputBytes = 16384;
static_assert(kOutputBytes >= 2 * kPrintLineCapacity);
constexpr char kFormFeed = 0x0C;

struct PrintState {
    char line[kPrintLineCapacity];
    uint8_t output[kOutputBytes];  // waiting for the printer
    size_t output_used;
    bool stop;  // a printer write failed: the walk ends
};
PrintState print_state;

// Hands the waiting output to the printer; false when the write failed.
bool flush_output() {
    const size_t count = print_state.output_used;
    print_state.output_used = 0;
    if (count == 0) return true;
    const int32_t written = dos::write(file_slots.printer_output, print_state.output, count);
    return written == static_cast<int32_t>(count);
}

// Adds a filtered line, a carriage return before each line feed.
bool queue_line(const char* line, size_t length) {
    if (kOutputBytes - print_state.output_used < 2 * length && !flush_output()) return false;
    uint8_t* out = print_state.output + print_state.output_used;
    const char* end = line + length;
    while (line < end) {
        const char* line_feed = static_cast<const char*>(std::memchr(line, '\n', end - line));
        const char* stop = line_feed == nullptr ? end : line_feed;
        std::memcpy(out, line, stop - line);
        out += stop - line;
        line = stop;
        if (line_feed != nullptr) {
            *out++ = '\r';
            *out++ = '\n';
            ++line;
        }
    }
    print_state.output_used = static_cast<size_t>(out - print_state.output);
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
    bool written = true;
    while (written && read_text_line(reader, print_state.line, kPrintLineBytes) != 0) {
        const size_t length = filter_line(print_state.line, kPrintLineCapacity, wordstar);
        written = queue_line(print_state.line, length);
    }
    if (written) {
        const char form_feed[] = {kFormFeed};
        written = queue_line(form_feed, 1) && flush_output();
    }
    if (!written) {
        show_alert("Printer NOT Ready. Aborting.");
        return 1;
    }
    return 0;
}

void print_files() {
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
