// view.cpp -- the V and W commands: show the file at the pointer a page or a
// line at a time (W clears bit 7 of every byte, for WordStar documents), or
// list the names of the directory at the pointer.
//
// The text goes to the screen through put_text, so the console layer shows
// every control byte of the file as a glyph: a file holding terminal escape
// sequences cannot change the terminal.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/commands/line_reader.h"
#include "filecaddy/commands/view_text.h"
#include "filecaddy/commands/wordstar_filter.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

constexpr size_t kViewLineBytes = 80;  // lines of at most 79 bytes
constexpr int kPageLines = 21;

struct ViewState {
    char line[filtered_capacity(kViewLineBytes - 1)];
    bool more;  // the last read gave a line
};
ViewState view;

void show_line(LineReader& reader, bool wordstar) {
    if (!view.more) return;
    const size_t length = read_text_line(reader, view.line, kViewLineBytes);
    filter_line(view.line, sizeof view.line, wordstar);
    put_text(view.line);
    if (length == 0) {
        view.more = false;
        show_alert("End Of File.");
    }
}

void show_page(LineReader& reader, bool wordstar) {
    for (int i = 0; i < kPageLines && view.more; ++i)
        show_line(reader, wordstar);
}

// The path whose names V lists for a directory entry: "." is the logged
// directory, ".." its parent, any other the subdirectory.
void directory_path(const FileEntry& entry, char* out) {
    const char* current = directory.current_dir;
    if (std::strcmp(entry.name, ".") == 0) {
        format_to(out, kFullPathBytes, "%s", current);
    } else if (std::strcmp(entry.name, "..") == 0) {
        const char* last_backslash = std::strrchr(current, '\\');
        const int length = last_backslash == nullptr ? static_cast<int>(std::strlen(current))
                                                     : static_cast<int>(last_backslash - current);
        format_to(out, kFullPathBytes, "%.*s", length, current);
    } else {
        entry_path(entry, out);
    }
}

}  // namespace

void view_text(LineReader& reader, bool wordstar) {
    view.more = true;
    show_alert("Press Space Bar To View Next Page, ESC To Quit, Any Other Key For Next Line");
    show_page(reader, wordstar);
    for (;;) {
        const uint8_t key = read_key();
        if (key == kEscape) return;
        if (key == ' ') {
            show_page(reader, wordstar);
        } else {
            show_line(reader, wordstar);
        }
    }
}

void view_file(uint8_t key) {
    const bool wordstar = key == 'W';
    const FileEntry& entry = entry_at_pointer();
    char path[kFullPathBytes];
    if (is_directory(entry)) {
        directory_path(entry, path);
        list_directory_names(path);
        put_text("\n\n");
        return;
    }
    entry_path(entry, path);
    const int handle = dos::open(path, dos::kReadOnlyAccess);
    if (handle < 0) {
        diskette_changed();
        return;
    }
    file_slots.text_file = handle;
    start_reading(text_reader, handle);
    view_text(text_reader, wordstar);
    dos::close(handle);
    file_slots.text_file = 0;
}

}  // namespace filecaddy
