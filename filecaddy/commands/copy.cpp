// copy.cpp -- the C command: copy the file at the pointer, or every tagged or
// untagged file, to another directory or drive.
//
// A copy is a plain byte copy into a new file (current date and time, normal
// attributes): the layer moves what it can inside the host, and the rest
// goes through the 20000-byte work area, one read and one write per block,
// which is where a full disk or a disk error is met and told.  A copy over
// an existing file is written beside it and takes its place only when
// whole, so that a copy cut short (a full disk, a disk error) leaves the old
// file as it was.  A destination that is the source itself is refused,
// whether it names it by the same text or reaches it another way (another
// spelling, an alias, a link, a second drive mapped onto the same
// directory): creating it would truncate the source before a byte of it is
// read.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/output_file.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

constexpr int kDestinationChars = 60;
constexpr uint16_t kAnyEntry = 0x3F;  // files, hidden, system, label, directories

struct CopyState {
    // The destination as typed; in MULTI-FILE mode the directory, to which
    // each file's name is appended in turn.
    char destination[kFullPathBytes];
    size_t directory_length;  // MULTI-FILE: the length of the directory part
    bool error;               // the walk over the files stops when set
    OutputFile destination_file;
    dos::SearchRecord search_record;
};
CopyState copy_state;

enum class CopyResult {
    kCopied,
    kSkipped,  // the user kept an existing destination
    kRefused,  // the destination is the source itself
    kFailed,   // error flag set: the walk stops
};

bool ends_with_backslash(const char* text) {
    const size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\\';
}

// Whether a directory search finds anything of the destination's name.
bool destination_exists(const char* destination) {
    dos::set_search_record(&copy_state.search_record);
    const bool found = dos::find_first(destination, kAnyEntry) == 0;
    dos::set_search_record(&directory.search_record);
    return found;
}

void close_slot(int& slot) {
    dos::close(slot);
    slot = 0;
}

// The copy loop, until a read gives nothing.  The destination is marked
// unfinished until it is whole, so that however the copy is cut short (a
// failed read or write here, a critical error that abandons the command, a
// signal that ends the program) no partial destination is left looking
// whole, and a file it was to replace keeps its old text.
void copy_contents() {
    uint8_t* buffer = work_area->copy_buffer;
    OutputFile& output = copy_state.destination_file;
    // What the layer cannot move (nothing, or the part past where it
    // stopped) the loop reads and writes from where both files stand.
    if (dos::copy_data(file_slots.copy_source, file_slots.copy_destination) < 0) {
        copy_state.error = true;
        file_slots.copy_destination = 0;
        drop_output(output);
        show_alert("Disk Is Full...");
        return;
    }
    for (;;) {
        const int32_t got = dos::read(file_slots.copy_source, buffer, kWorkAreaBytes);
        if (got == 0) break;
        if (got < 0 || dos::write(file_slots.copy_destination, buffer, got) != got) {
            copy_state.error = true;
            file_slots.copy_destination = 0;
            drop_output(output);
            show_alert(got < 0 ? "Cannot Read Source File." : "Disk Is Full...");
            return;
        }
    }
    file_slots.copy_destination = 0;
    if (finish_output(output) < 0) {
        copy_state.error = true;
        show_alert("Cannot Create Destination File.");
    }
}

// Copies entry `index` to copy_state.destination.
CopyResult copy_one(int index, bool verify) {
    const FileEntry& entry = file_table.entries[index];
    const char* destination = copy_state.destination;
    copy_state.error = false;

    char source[kFullPathBytes];
    entry_path(entry, source);
    const int handle = dos::open(source, dos::kReadOnlyAccess);
    if (handle < 0) {
        copy_state.error = true;
        diskette_changed();
        return CopyResult::kFailed;
    }
    file_slots.copy_source = handle;

    if (dos::same_file(source, destination)) {
        close_slot(file_slots.copy_source);
        show_alert("Cannot Copy File Over Itself.");
        return CopyResult::kRefused;
    }

    if (verify && destination_exists(destination)) {
        put_format("\n%s Already Exists. Copy OVER It (Y/N)? ", destination);
        const char answer = ask_yes_no();
        put_text("\n");
        if (answer != 'Y') {
            close_slot(file_slots.copy_source);
            return CopyResult::kSkipped;
        }
    }

    const int target = open_output(destination, copy_state.destination_file);
    if (target < 0) {
        copy_state.error = true;
        show_alert("Cannot Create Destination File.");
        close_slot(file_slots.copy_source);
        return CopyResult::kFailed;
    }
    file_slots.copy_destination = target;
    // The layer sets room aside for the whole copy at once.
    const int64_t size = dos::seek(handle, 0, dos::kFromEnd);
    dos::seek(handle, 0, dos::kFromStart);
    if (size > 0) dos::expect_writes(target, static_cast<uint32_t>(size));

    put_format("\nCopying %-13s   -->   %s", entry.name, destination);
    copy_contents();
    close_slot(file_slots.copy_source);
    return copy_state.error ? CopyResult::kFailed : CopyResult::kCopied;
}

void copy_single_file() {
    char* destination = copy_state.destination;
    const FileEntry& entry = entry_at_pointer();
    if (ends_with_backslash(destination)) {
        std::strncat(destination, entry.name, kFullPathBytes - std::strlen(destination) - 1);
    }
    char source[kFullPathBytes];
    char target[kFullPathBytes];
    entry_path(entry, source);
    if (full_dos_path(destination, target) && std::strcmp(source, target) == 0) {
        show_alert("Cannot Copy File Over Itself.");
        return;
    }
    copy_one(file_table.pointer, true);
}

// Whether the typed directory is the logged directory, by its text or as
// the same host directory.
bool is_logged_directory(const char* typed) {
    char full[kFullPathBytes];
    if (full_dos_path(typed, full) && std::strcmp(full, directory.current_dir) == 0) return true;
    // The layer resolves a directory named without its trailing backslash.
    char bare[kFullPathBytes];
    format_to(bare, sizeof bare, "%s", typed);
    const size_t length = std::strlen(bare);
    if (length > 1 && bare[length - 1] == '\\' && bare[length - 2] != ':') bare[length - 1] = '\0';
    return dos::same_file(bare, directory.current_dir);
}

// false when the command ends at once (a copy into the logged directory).
bool copy_multiple_files() {
    char* destination = copy_state.destination;
    if (is_logged_directory(destination)) {
        show_alert("Cannot Copy Files To Same Directory.");
        return false;
    }
    if (!ends_with_backslash(destination)) std::strcat(destination, "\\");
    copy_state.directory_length = std::strlen(destination);

    const char wanted = ask_tagged_or_untagged("Copy");
    if (wanted != 0) {
        put_text("Copy With Overwrite Verification (Y/N)? ");
        const bool verify = ask_yes_no() == 'Y';
        copy_state.error = false;
        for (int i = 0; i < file_table.count && !copy_state.error; ++i) {
            FileEntry& entry = file_table.entries[i];
            if (entry.tag != wanted || is_directory(entry)) continue;
            std::strcpy(destination + copy_state.directory_length, entry.name);
            const CopyResult result = copy_one(i, verify);
            if (result == CopyResult::kCopied || result == CopyResult::kSkipped) {
                mark_processed(entry);
            }
            destination[copy_state.directory_length] = '\0';
        }
    }
    put_text("\n");
    return true;
}

// Whether the destination is on the logged drive (then the header shows the
// drive's new free space).
bool on_logged_drive(const char* destination) {
    char full[kFullPathBytes];
    return full_dos_path(destination, full) && full[0] == directory.current_dir[0];
}

}  // namespace

void copy_files(uint8_t) {
    put_text(settings.mode == 'S' ? "\n\nCopy To What DRIVE\\DIR\\Filename? "
                                  : "\n\nCopy To What DRIVE\\DIR? ");
    char* destination = copy_state.destination;
    const int length = read_line(destination, kDestinationChars);
    if (length == 0) return;
    if (length == 2 && destination[1] == ':') std::strcat(destination, "\\");

    if (settings.mode == 'S') {
        copy_single_file();
    } else if (!copy_multiple_files()) {
        return;
    }
    if (on_logged_drive(destination)) show_list_header();
}

}  // namespace filecaddy
