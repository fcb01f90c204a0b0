// print.cpp -- the P command: print the file at the pointer, or every tagged
// or untagged file, on the printer device PRN:, each followed by a form feed
// (text/print_text.h does the printing).
#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/print_text.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

struct PrintWalk {
    bool stop;  // a printer write failed: the walk ends
};
PrintWalk print_walk;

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

void print_files(uint8_t) {
    print_walk.stop = false;
    const bool wordstar = ask_wordstar_printing();
    if (!open_printer()) return;
    if (settings.mode == 'S') {
        print_entry(file_table.pointer, wordstar);
    } else {
        const char wanted = ask_tagged_or_untagged("Print");
        if (wanted != 0) {
            put_text("\n\n");
            for (int i = 0; i < file_table.count && !print_walk.stop; ++i) {
                FileEntry& entry = file_table.entries[i];
                // Directories (".", ".." and the others are untagged entries
                // too) are passed over: one cannot be opened, and the walk
                // would end in the changed-diskette recovery, which reads the
                // directory again and loses every mark.
                if (entry.tag != wanted || is_directory(entry)) continue;
                if (print_entry(i, wordstar) != 0) {
                    print_walk.stop = true;
                } else {
                    mark_processed(entry);
                }
            }
        }
    }
    close_printer();
}

}  // namespace filecaddy
