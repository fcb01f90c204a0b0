// view.cpp -- the V and W commands: show the file at the pointer a page or a
// line at a time (W clears bit 7 of every byte, for WordStar documents;
// text/view_text.h shows it), or list the names of the directory at the
// pointer.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/text/expanded_text.h"
#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/view_text.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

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
    const char* stored_name = start_text(text_reader, handle);
    view_text(text_reader, wordstar, stored_name);
    dos::close(handle);
    file_slots.text_file = 0;
}

}  // namespace filecaddy
