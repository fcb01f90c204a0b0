// reorganize.cpp -- the R command of library mode: rebuild the open library
// into a new file with the number of slots the user chooses, the active
// members packed one after another in slot order.
//
// The new library is written under a temporary name in the target directory
// and takes the library's name only once it is whole and open.  Until then
// the old library stays open and untouched, and every failure removes the
// temporary file again: the user never ends up without a library.
#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/library/library_mode.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

constexpr int kSlotChars = 3;
constexpr int kMaxSlots = 256;
constexpr int kDirectoryChars = 50;
constexpr const char* kTemporaryName = "!@#.$$$";
// Where the old library waits while the new one takes its name in the same
// directory.
constexpr const char* kSetAsideName = "!@#.OLD";
constexpr uint16_t kAnyEntry = 0x3F;

constexpr size_t kPathBytes = kLibraryPathBytes + 13;

struct ReorganizeState {
    LibraryEntry directory[kMaxLibraryEntries];  // the new library's
    int records;                                 // of the new directory
    char target[kLibraryPathBytes];              // ends in a backslash
    char temporary[kPathBytes];
    char final_path[kPathBytes];  // the target directory and the library's name
    // Beside the old library, where it waits while the new one takes its
    // name; once that is done, the old file to delete.
    char set_aside[kPathBytes];
};
ReorganizeState reorganize;

void announce(const LibraryEntry& member) {
    put_format("\nTransferring  -->  %s", member_text_name(member).text);
}

void close_temporary() {
    if (file_slots.text_file == 0) return;
    dos::close(file_slots.text_file);
    file_slots.text_file = 0;
}

// Deletes the temporary library, open or closed.
void remove_temporary() {
    const int handle = file_slots.text_file;
    file_slots.text_file = 0;
    if (handle != 0) {
        dos::abandon(handle);
    } else {
        dos::delete_file(reorganize.temporary);
    }
}

bool exists(const char* path) {
    dos::SearchRecord record;
    dos::set_search_record(&record);
    const bool found = dos::find_first(path, kAnyEntry) == 0;
    dos::set_search_record(&directory.search_record);
    return found;
}

// The path of `name` in the directory of `path` (up to its last backslash).
void beside(const char* path, const char* name, char* out) {
    const char* last = std::strrchr(path, '\\');
    const int length = last == nullptr ? 0 : static_cast<int>(last - path + 1);
    format_to(out, kPathBytes, "%.*s%s", length, path, name);
}

const char* file_name_of(const char* path) {
    const char* last = std::strrchr(path, '\\');
    return last == nullptr ? path : last + 1;
}

// Gives the finished temporary library the library's name and opens it;
// the old library is let go only then.  false, with the old library still
// open and unchanged and the temporary file gone, when that cannot be done.
bool replace_library() {
    char old_path[kLibraryPathBytes];
    std::memcpy(old_path, library.lib_path, sizeof old_path);
    const char* final_path = reorganize.final_path;
    const bool same_place = dos::same_file(final_path, old_path);
    if (!same_place && exists(final_path)) {
        remove_temporary();
        show_alert_format("%s Already Exists. Reorganization Abandoned.", final_path);
        return false;
    }
    if (same_place) {
        beside(old_path, kSetAsideName, reorganize.set_aside);
        if (dos::rename(old_path, reorganize.set_aside) < 0) {
            remove_temporary();
            show_alert_format("Cannot Rename %s. Reorganization Abandoned.", old_path);
            return false;
        }
    }
    if (dos::rename(reorganize.temporary, final_path) < 0) {
        if (same_place) dos::rename(reorganize.set_aside, old_path);
        remove_temporary();
        show_alert_format("Cannot Rename %s. Reorganization Abandoned.", reorganize.temporary);
        return false;
    }
    const int handle = dos::open(final_path, dos::kReadWriteAccess);
    if (handle < 0) {
        dos::delete_file(final_path);
        if (same_place) dos::rename(reorganize.set_aside, old_path);
        show_alert_format("Cannot Open %s. Reorganization Abandoned.", final_path);
        return false;
    }
    // From here the new library is the one; the old file goes once the new
    // directory is read.
    dos::close(library.lib_handle);
    mark_library_closed();
    if (!same_place) format_to(reorganize.set_aside, kPathBytes, "%s", old_path);
    format_to(library.lib_path, sizeof library.lib_path, "%s", final_path);
    mark_library_open(handle, false);
    return true;
}

}  // namespace

void reorganize_library() {
    if (refuse_read_only()) return;
    const int needed = library.lib_entry_count - library.lib_deleted - library.lib_free;
    put_format("\n\n%s Needs At Least %d Slots.\nHow Many Slots (%d-256)? ", library.lib_path,
               needed, needed);
    char typed[kDirectoryChars + 1];
    if (read_line(typed, kSlotChars) == 0) return;
    const int slots = typed_number(typed);
    if (slots < needed || slots > kMaxSlots) {
        show_alert("Illegal # Of Slots. Aborting.");
        return;
    }
    reorganize.records = start_new_directory(library, slots, reorganize.directory);

    put_text("\n\nReorganize And Create New Directory On Which\nDRIVE\\DIR: ");
    if (read_line(typed, kDirectoryChars) == 0) return;
    char* target = reorganize.target;
    if (!typed_path(typed, target) || !end_with_backslash(target, sizeof reorganize.target)) {
        show_alert_format("Cannot Create %s", typed);
        return;
    }
    format_to(reorganize.temporary, kPathBytes, "%s%s", target, kTemporaryName);
    format_to(reorganize.final_path, kPathBytes, "%s%s", target, file_name_of(library.lib_path));
    // A temporary name that reaches the library itself would cut it to
    // nothing when created.
    if (dos::same_file(reorganize.temporary, library.lib_path)) {
        show_alert_format("Cannot Create %s", reorganize.temporary);
        return;
    }
    // A temporary file left from before is replaced; a link of that name is
    // removed, never written through.
    dos::delete_file(reorganize.temporary);
    const int handle = dos::create_new(reorganize.temporary, 0);
    if (handle < 0) {
        show_alert_format("Cannot Create %s", reorganize.temporary);
        return;
    }
    // Should the command be cut off, the temporary library goes with it.
    dos::mark_unfinished(handle);
    file_slots.text_file = handle;
    if (!write_directory(handle, reorganize.directory, reorganize.records)) {
        show_alert("Disk Full. Abandoning Reorganization.");
        remove_temporary();
        return;
    }
    put_text("\n\n");
    const Repack copied = repack_members(library, handle, reorganize.directory,
                                         work_area->transfer_buffer, kWorkAreaBytes, announce);
    const bool written = copied == Repack::kDone &&
                         write_directory(handle, reorganize.directory, reorganize.records);
    close_temporary();
    if (copied == Repack::kTooLarge || copied == Repack::kReadFailed) {
        show_alert(copied == Repack::kTooLarge
                       ? "The Members Do Not Fit Behind The New Directory. Reorganization "
                         "Abandoned."
                       : "Read Error. Reorganization Abandoned.");
        remove_temporary();
        return;
    }
    if (!written) {
        show_alert("Disk full -- Closing And Deleting Temporary Library.");
        remove_temporary();
        return;
    }
    if (!replace_library()) return;
    show_alert("Reorganization Completed.");
    read_library_directory();
    dos::delete_file(reorganize.set_aside);
}

}  // namespace filecaddy
