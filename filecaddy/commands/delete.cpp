// delete.cpp -- the D command: delete the file at the pointer, or every
// tagged or untagged entry, with or without a question for each; a
// directory goes with everything in it.
//
// Deleted entries are marked 'D' and taken out of the list when the command
// ends, however it ends, so that the list never shows a file that has gone.
// An entry is deleted only while it still names the file the list read.
#include <cstring>
#include <exception>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/commands/tree_walk.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

// Takes the entries marked 'D' out of the list, the others keeping their
// order.  The pointer goes back to `pointer` while that is inside the list,
// else to the first entry (-1 for an empty list).  Returns how many went.
int remove_deleted_entries(int16_t pointer) {
    int kept = 0;
    for (int i = 0; i < file_table.count; ++i) {
        if (file_table.entries[i].tag == kDeleted) continue;
        if (kept != i) file_table.entries[kept] = file_table.entries[i];
        ++kept;
    }
    const int removed = file_table.count - kept;
    if (removed == 0) return 0;
    file_table.count = static_cast<int16_t>(kept);
    if (kept == 0) {
        file_table.pointer = -1;
    } else {
        file_table.pointer = pointer < kept ? pointer : 0;
    }
    return removed;
}

// Removes the deleted entries when a critical error cuts the command off.
struct DeletedEntriesGo {
    int16_t pointer;
    ~DeletedEntriesGo() {
        if (std::uncaught_exceptions() > 0) remove_deleted_entries(pointer);
    }
};

// Deletes list entry `index`, asking first when `prompt` is set.  False when
// the entry no longer named the file the list read: the directory has then
// been read again and the caller must not go on with the old list.
bool delete_entry(int index, bool prompt) {
    FileEntry& entry = file_table.entries[index];
    if (entry.name[0] == '.') {
        show_alert(
            "FILECADDY Will Not Allow The Removial Of  Directory ('.') You Are Currently\n"
            "In Or Its PARENT Directory ('..').");
        return true;
    }
    if (prompt) {
        put_format("\nDelete %s (Y/N)? ", entry.name);
        if (ask_yes_no() != 'Y') return true;
    }
    if (!entry_still_listed(entry)) {
        diskette_changed();
        return false;
    }
    if (is_directory(entry)) {
        if (remove_directory(index) == 1) set_mark(entry, kDeleted);
        return true;
    }
    char path[kFullPathBytes];
    entry_path(entry, path);
    if (dos::delete_file(path) == 0) {
        set_mark(entry, kDeleted);
        return true;
    }
    if ((entry.attributes & dos::kReadOnly) == 0) return true;
    put_format("\n%s is READ ONLY. Delete Anyway (Y/N)? ", entry.name);
    if (ask_yes_no() != 'Y') return true;
    dos::set_attributes(path, dos::kArchive);
    if (dos::delete_file(path) == 0) {
        set_mark(entry, kDeleted);
        return true;
    }
    // Still there: the list shows the attributes it has now.
    const int now = dos::get_attributes(path);
    if (now >= 0) entry.attributes = static_cast<uint8_t>(now);
    return true;
}

}  // namespace

void delete_command(uint8_t) {
    DeletedEntriesGo on_restart{file_table.pointer};
    put_text("\n");
    if (settings.mode == 'S') {
        delete_entry(file_table.pointer, true);
    } else if (const char wanted = ask_tagged_or_untagged("Delete"); wanted != 0) {
        put_text("\nDo You Wish To Be Prompted (Y/N)? ");
        const char answer = ask_yes_no();
        if (answer == 'Y' || answer == 'N') {
            for (int i = 0; i < file_table.count; ++i) {
                const FileEntry& entry = file_table.entries[i];
                if (entry.tag != wanted) continue;
                if (answer == 'N') put_format("\nDeleting --> %s", entry.name);
                if (!delete_entry(i, answer == 'Y')) return;
            }
        }
    }
    if (remove_deleted_entries(on_restart.pointer) == 0) return;
    put_text("\n\n");
    show_list_header();
}

}  // namespace filecaddy
