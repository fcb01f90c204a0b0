// library_members.cpp -- the A, E, D and Y commands of library mode: add
// files to the open library, extract members into a directory, delete and
// undelete members, through the library operations.
//
// Names read from a library come from outside: Extract writes a member
// only under the usable name the stored-name rule gives it, in the
// directory the user typed, and never over the library itself.
#include <algorithm>
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/output_file.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "filecaddy/shell/library_mode.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

enum class AddResult { kStored, kSkipped, kFailed };

struct MembersState {
    char source[kLibraryPathBytes];       // Add: the directory files come from
    char destination[kLibraryPathBytes];  // Extract: the directory members go to
    char path[kLibraryPathBytes + 13];    // the file being added or extracted
    // Add: tag_total of the members, put back when the command ends; the
    // list's own total serves the tagging of files meanwhile.
    uint32_t members_total;
    // Extract: the file names one command has written so far.  Two CP/M
    // names can give one DOS name (WIPE12+.COM and WIPE12_.COM), and the
    // second member must not silently replace the first one's file.
    char extracted[kMaxLibraryEntries][13];
    int extracted_count;
};
MembersState members;

void close_text_file() {
    if (file_slots.text_file == 0) return;
    dos::close(file_slots.text_file);
    file_slots.text_file = 0;
}

// Puts back the members' tag total and the member pointer once the files
// are added, also when a critical error cuts Add off.
struct AddTotals {
    uint16_t pointer = library.lib_pointer;
    AddTotals() { members.members_total = static_cast<uint32_t>(file_table.tag_total); }
    ~AddTotals() {
        file_table.tag_total = static_cast<int32_t>(members.members_total);
        library.lib_pointer = pointer;
    }
    AddTotals(const AddTotals&) = delete;
    AddTotals& operator=(const AddTotals&) = delete;
};

// Stores the file at the list pointer into the library.
AddResult add_member() {
    const FileEntry& file = entry_at_pointer();
    format_to(members.path, sizeof members.path, "%s%s", members.source, file.name);
    // Read only: adding takes nothing but the file's bytes, also from a
    // write-protected diskette.
    const int source = dos::open(members.path, dos::kReadOnlyAccess);
    if (source < 0) {
        show_alert_format("Cannot Open %s.", file.name);
        return AddResult::kFailed;
    }
    file_slots.text_file = source;

    char fcb[11];
    for (int invalid = cvt_to_fcb(file.name, fcb); invalid > 0; --invalid)
        show_alert("(cvt_to_fcb) Invalid Name");
    int slot = lbr::slot_named(library, fcb);
    if (slot != 0) {
        put_format("\n%c%s Already Exists. Overwrite It (Y/N)? ", kBell, file.name);
        if (ask_yes_no() != 'Y') {
            close_text_file();
            return AddResult::kSkipped;
        }
    } else {
        slot = lbr::first_free_slot(library);
        if (slot == 0) {
            close_text_file();
            show_alert("There Is No Room In Library. Reorganize Library For More Slots.");
            return AddResult::kFailed;
        }
    }

    LibraryEntry& entry = library.lib_directory[slot];
    const uint8_t old_status = entry.status;
    const uint32_t old_bytes = member_bytes(entry);
    if (!lbr::member_fits(library, file.size)) {
        close_text_file();
        show_alert_format("%s Does Not Fit In The Library.", file.name);
        return AddResult::kSkipped;
    }
    put_format("\nAdding  -->  %s", members.path);
    const lbr::Added added = lbr::add_member(library, slot, fcb, source, file.size,
                                             {work_area->transfer_buffer, kWorkAreaBytes});
    close_text_file();
    switch (added.result) {
        case lbr::AddResult::kStored:
            break;
        case lbr::AddResult::kTooLarge:  // not after member_fits
        case lbr::AddResult::kReadFailed:
            // The slot still describes what it held before.
            show_alert("Read Error.");
            return AddResult::kFailed;
        case lbr::AddResult::kWriteFailed:
            show_alert("Disk Full.");
            if (old_status == kActiveMember || old_status == kDeletedMember) {
                // The member being replaced is still whole in the file.
                show_alert_format("%s Kept As It Was.", member_text_name(entry).text);
                return AddResult::kFailed;
            }
            lbr::mark_unfinished(library, slot, fcb, added);
            show_alert(
                "Marking Unfinsihed File As Bad. You Will Have To Reorganize To Recover\n Wasted "
                "Space.");
            return AddResult::kFailed;
    }
    if (old_status == kBadMember) library.lib_marks[slot] = kMemberUntagged;
    if (library.lib_marks[slot] == kMemberTagged) {
        // A tagged member that is replaced counts with its new size.
        members.members_total += member_bytes(entry) - old_bytes;
    }
    return AddResult::kStored;
}

// The tagging loop over the files of the source directory; ends with ESC.
void choose_files() {
    show_alert("Tag Files You Wish To Add And Press ESC When Done.\n");
    show_entry_line();
    for (;;) {
        const uint8_t key = read_key();
        if (key == kEscape) return;
        put_char(static_cast<char>(key));
        if (file_table.count > 0) {
            switch (key) {
                case ' ':
                case kCarriageReturn:
                    step_forward();
                    break;
                case 'B':
                    step_back();
                    break;
                case '+':
                case '-':
                case 'T':
                case 'U':
                    tag_by_wildcard(key);
                    break;
                case 'F':
                    find_file(key);
                    break;
                case 'G':
                    find_file_again(key);
                    break;
                case '\\':
                    list_tagged_names(key);
                    break;
                default:
                    break;
            }
        }
        show_entry_line();
    }
}

// Whether the typed source names a directory (the logged one also when DOS
// would not change to it by that text).
bool source_exists(const char* typed) {
    return is_directory_path(typed) || std::strcmp(typed, directory.current_dir) == 0;
}

}  // namespace

void add_members() {
    if (refuse_read_only()) return;
    if (library.lib_free == 0) {
        show_alert("There Is No Room In Library. Reorganize Library For More Slots.");
        return;
    }
    put_text("\n\nAdd Files From What DRIVE\\DIR: ");
    char* source = members.source;
    if (read_line(source, kTypedPathChars) == 0) return;
    // A drive alone is its root, as for Log.
    if (source[1] == ':' && source[2] == '\0') end_with_backslash(source, sizeof members.source);
    if (!source_exists(source)) {
        show_alert("Directory Does Not Exist.");
        return;
    }
    end_with_backslash(source, sizeof members.source);

    int stored = 0;
    {
        AddTotals totals;
        format_to(directory.search_pattern, sizeof directory.search_pattern, "%s*.*", source);
        read_directory();
        choose_files();
        for (int i = 0; i < file_table.count; ++i) {
            if (file_table.entries[i].tag != kTagged) continue;
            file_table.pointer = static_cast<int16_t>(i);
            const AddResult result = add_member();
            if (result == AddResult::kFailed) break;
            if (result == AddResult::kStored) ++stored;
        }
    }
    if (stored > 0) write_library_directory();
    if (library_open(library)) step_member(+1);
}

namespace {

enum class ExtractResult { kDone, kFailed };

// Whether a member is extracted under a name of its own: its text name
// (whose dot shows also without an extension) is not the file's.
bool renamed(const MemberName& name, const char* file) {
    size_t length = std::strlen(name.text);
    if (length > 0 && name.text[length - 1] == '.') --length;
    return length != std::strlen(file) || std::memcmp(name.text, file, length) != 0;
}

ExtractResult extract_member(int slot) {
    LibraryEntry& entry = library.lib_directory[slot];
    if (slot == 0 || entry.status != kActiveMember) return ExtractResult::kDone;
    const MemberName name = member_text_name(entry);
    // Written under the name the one rule for stored names gives: a CP/M
    // name ('+', '/', a device name) becomes one DOS takes, and nothing
    // lands outside the directory typed.
    char file[13];
    if (!member_file_name(entry, file)) {
        show_alert_format("%s Is Not A Valid DOS File Name. Member Not Extracted.", name.text);
        return ExtractResult::kDone;
    }
    for (int i = 0; i < members.extracted_count; ++i) {
        if (std::strcmp(members.extracted[i], file) == 0) {
            show_alert_format("%s Would Replace The %s Just Extracted. Member Not Extracted.",
                              name.text, file);
            return ExtractResult::kDone;
        }
    }
    format_to(members.path, sizeof members.path, "%s%s", members.destination, file);
    // Creating the library itself would cut it to nothing.
    if (dos::same_file(members.path, library.lib_path)) {
        show_alert_format("Cannot Create %s.", name.text);
        return ExtractResult::kFailed;
    }
    // Cut off part-way, the output goes and a file it was to replace stays
    // as it was: nothing is lost, nothing is left that looks whole.  A
    // drive without room for the old file and the new one together is
    // full: the old file stays.
    OutputFile written;
    const int output = open_output(members.path, written);
    if (output < 0) {
        show_alert_format("Cannot Create %s.", name.text);
        return ExtractResult::kFailed;
    }
    file_slots.text_file = output;
    put_format("\nExtracting --> %s", name.text);
    if (renamed(name, file)) put_format(" As %s", file);
    const lbr::Transfer copied =
        lbr::extract_member(library, slot, output, {work_area->transfer_buffer, kWorkAreaBytes});
    file_slots.text_file = 0;
    if (copied != lbr::Transfer::kDone) {
        drop_output(written);
        show_alert(copied == lbr::Transfer::kReadFailed ? "Read Error. Aborting Extraction."
                                                        : "Disk Full. Aborting Extraction.");
        return ExtractResult::kFailed;
    }
    if (finish_output(written) < 0) {
        show_alert_format("Cannot Create %s.", name.text);
        return ExtractResult::kFailed;
    }
    if (members.extracted_count < kMaxLibraryEntries)
        std::memcpy(members.extracted[members.extracted_count++], file, sizeof file);
    if (library.lib_marks[slot] == kMemberTagged) {
        library.lib_marks[slot] = kMemberProcessed;
        take_from_tag_total(member_bytes(entry));
    }
    return ExtractResult::kDone;
}

void delete_member(int slot) {
    if (!lbr::delete_member(library, slot)) return;
    const LibraryEntry& entry = library.lib_directory[slot];
    if (library.lib_marks[slot] == kMemberTagged) {
        library.lib_marks[slot] = kMemberUntagged;
        take_from_tag_total(member_bytes(entry));
    }
    put_format("\nDeleting  -->  %s", member_text_name(entry).text);
}

}  // namespace

void extract_members() {
    put_text("\n\nExtract Member(s) To What DRIVE\\DIR: ");
    char typed[kTypedPathChars + 1];
    if (read_line(typed, kTypedPathChars) == 0) return;
    char* destination = members.destination;
    members.extracted_count = 0;
    if (!typed_path(typed, destination) || !end_with_backslash(destination, kLibraryPathBytes)) {
        show_alert_format("Cannot Create %s.", typed);
        return;
    }
    if (settings.mode == 'S') {
        extract_member(library.lib_pointer);
        return;
    }
    const char wanted = ask_tagged_or_untagged("Extract");
    if (wanted == 0) return;
    put_text("\n\n");
    for (int i = 1; i < library.lib_entry_count; ++i) {
        if (library.lib_marks[i] != wanted) continue;
        if (extract_member(i) == ExtractResult::kFailed) break;
    }
    put_text("\n\n");
}

void delete_members() {
    if (refuse_read_only()) return;
    if (settings.mode == 'S') {
        if (library.lib_pointer == 0) return;
        put_text("\n");
        delete_member(library.lib_pointer);
        put_text("\n");
        return;
    }
    const char wanted = ask_tagged_or_untagged("Delete");
    if (wanted == 0) return;
    put_text("\n\n");
    for (int i = 1; i < library.lib_entry_count; ++i) {
        if (library.lib_marks[i] == wanted) delete_member(i);
    }
    put_text("\n\n");
}

void undelete_member() {
    if (refuse_read_only()) return;
    if (library.lib_pointer == 0) return;
    if (!lbr::undelete_member(library, library.lib_pointer)) return;
    put_format("\n\nUndeleting  -->  %s\n\n",
               member_text_name(library.lib_directory[library.lib_pointer]).text);
}

}  // namespace filecaddy
