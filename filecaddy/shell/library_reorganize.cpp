// library_reorganize.cpp -- the R command of library mode: rebuild the open library
// into a new file with the number of slots the user chooses, the active
// members packed one after another in slot order.
//
// The new library is written under a temporary name and takes the library's
// name only once it is whole.  Until then the old library stays open and
// untouched, and every failure removes the temporary file again: the user
// never ends up without a library.  Rebuilt in its own directory, the
// library is replaced in one step by the layer's replace operation, so it
// keeps its host name (a long one too), its links and its mode.
#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/shell/library_mode.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

constexpr const char* kTemporaryName = "!@#.$$$";

constexpr size_t kPathBytes = kLibraryPathBytes + 13;

struct ReorganizeState {
    LibraryEntry directory[kMaxLibraryEntries];  // the new library's
    char target[kLibraryPathBytes];              // ends in a backslash
    char temporary[kPathBytes];
    char final_path[kPathBytes];  // the target directory and the library's name
    // The new library replaces the old file in place (the target directory
    // is the library's own).
    bool in_place;
    char old_path[kLibraryPathBytes];  // the old library, to delete when moved
};
ReorganizeState reorganize;

void announce(const LibraryEntry& member) {
    put_format("\nTransferring  -->  %s", member_text_name(member).text);
}

// Gives up the temporary library while it is still open: it is deleted.
void abandon_temporary() {
    const int handle = file_slots.text_file;
    file_slots.text_file = 0;
    if (reorganize.in_place) {
        dos::abandon_replace(handle);
    } else {
        dos::abandon(handle);
    }
}

const char* file_name_of(const char* path) {
    const char* last = std::strrchr(path, '\\');
    return last == nullptr ? path : last + 1;
}

// The temporary library, open for writing: beside the library's host file
// when it is rebuilt in place, in the target directory otherwise.  A
// temporary file left from before is replaced; a link of that name is
// removed, never written through.
int create_temporary() {
    dos::delete_file(reorganize.temporary);
    if (!reorganize.in_place) return dos::create_new(reorganize.temporary, 0);
    return dos::begin_replace(library.lib_path, kTemporaryName);
}

// Closes the finished temporary library and gives it the library's name.
// false (the temporary file deleted) when that cannot be done.
bool put_in_place() {
    const int handle = file_slots.text_file;
    if (reorganize.in_place) {
        if (dos::commit_replace(handle) < 0) {
            abandon_temporary();
            show_alert_format("Cannot Replace %s. Reorganization Abandoned.", library.lib_path);
            return false;
        }
        file_slots.text_file = 0;
        return true;
    }
    dos::close(handle);
    file_slots.text_file = 0;
    if (dos::rename(reorganize.temporary, reorganize.final_path) < 0) {
        dos::delete_file(reorganize.temporary);
        show_alert_format("Cannot Rename %s. Reorganization Abandoned.", reorganize.temporary);
        return false;
    }
    return true;
}

// Opens the rebuilt library: its handle, or -1 after the message.  The
// old library is let go only then.
int open_new_library() {
    const int handle = dos::open(reorganize.final_path, dos::kReadWriteAccess);
    if (handle < 0) {
        if (reorganize.in_place) {
            // The old file is replaced already: no library is open.
            dos::close(library.lib_handle);
            mark_library_closed();
            show_alert_format("Cannot Open %s.", reorganize.final_path);
        } else {
            dos::delete_file(reorganize.final_path);
            show_alert_format("Cannot Open %s. Reorganization Abandoned.", reorganize.final_path);
        }
        return -1;
    }
    dos::close(library.lib_handle);
    mark_library_closed();
    std::memcpy(reorganize.old_path, library.lib_path, sizeof reorganize.old_path);
    format_to(library.lib_path, sizeof library.lib_path, "%s", reorganize.final_path);
    return handle;
}

// Asks for the target directory and sets the paths; false when the command
// ends there.
bool choose_target() {
    put_text("\n\nReorganize And Create New Directory On Which\nDRIVE\\DIR: ");
    char typed[kTypedPathChars + 1];
    if (read_line(typed, kTypedPathChars) == 0) return false;
    char* target = reorganize.target;
    if (!typed_path(typed, target) || !end_with_backslash(target, sizeof reorganize.target)) {
        show_alert_format("Cannot Create %s", typed);
        return false;
    }
    format_to(reorganize.temporary, kPathBytes, "%s%s", target, kTemporaryName);
    format_to(reorganize.final_path, kPathBytes, "%s%s", target, file_name_of(library.lib_path));
    reorganize.in_place = dos::same_file(reorganize.final_path, library.lib_path);
    // A temporary name that reaches the library itself would cut it to
    // nothing when created.
    if (dos::same_file(reorganize.temporary, library.lib_path)) {
        show_alert_format("Cannot Create %s", reorganize.temporary);
        return false;
    }
    if (!reorganize.in_place && path_exists(reorganize.final_path)) {
        show_alert_format("%s Already Exists. Reorganization Abandoned.", reorganize.final_path);
        return false;
    }
    return true;
}

}  // namespace

void reorganize_library() {
    if (refuse_read_only()) return;
    const int needed = lbr::slots_needed(library);
    put_format("\n\n%s Needs At Least %d Slots.\nHow Many Slots (%d-256)? ", library.lib_path,
               needed, needed);
    char typed[kSlotChars + 1];
    if (read_line(typed, kSlotChars) == 0) return;
    const int slots = typed_number(typed);
    if (slots < needed || slots > kMaxSlots) {
        show_alert("Illegal # Of Slots. Aborting.");
        return;
    }
    if (!choose_target()) return;

    const int handle = create_temporary();
    if (handle < 0) {
        show_alert_format("Cannot Create %s", reorganize.temporary);
        return;
    }
    // Should the command be cut off, the temporary library goes with it.
    dos::mark_unfinished(handle);
    file_slots.text_file = handle;
    if (!lbr::start_reorganized(library, slots, handle, reorganize.directory)) {
        abandon_temporary();
        show_alert("Disk Full. Abandoning Reorganization.");
        return;
    }
    put_text("\n\n");
    const lbr::Packed packed =
        lbr::pack_members(library, handle, reorganize.directory,
                          {work_area->transfer_buffer, kWorkAreaBytes}, announce);
    if (packed != lbr::Packed::kDone) {
        abandon_temporary();
        if (packed == lbr::Packed::kReadFailed) {
            show_alert("Read Error. Reorganization Abandoned.");
        } else if (packed == lbr::Packed::kTooLarge) {
            show_alert(
                "The Members Do Not Fit Behind The New Directory. Reorganization Abandoned.");
        } else {
            show_alert("Disk full -- Closing And Deleting Temporary Library.");
        }
        return;
    }
    if (!put_in_place()) return;
    const int opened = open_new_library();
    if (opened < 0) return;
    show_alert("Reorganization Completed.");
    read_library_directory(opened, false);
    if (!reorganize.in_place) dos::delete_file(reorganize.old_path);
}

}  // namespace filecaddy
