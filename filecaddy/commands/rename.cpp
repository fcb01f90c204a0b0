// rename.cpp -- the R command: rename the file at the pointer, or every
// entry whose name matches a wildcard by a name template.
//
// DOS never lets a rename replace a file, however the new name reaches it
// (its case, an alias), and an entry is renamed only while it still names
// the file the list read.
#include "filecaddy/commands/rename.h"

#include <algorithm>
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

constexpr int kNameLength = 12;
constexpr uint16_t kAnyEntry = 0x3F;

struct NameFields {
    char name[8];
    char extension[3];
};

// A name or pattern laid out in its two fields, '?' where unused.
NameFields fields_of(const char* text) {
    NameFields fields;
    std::memset(&fields, '?', sizeof fields);
    const char* dot = std::strchr(text, '.');
    const size_t name_length = dot != nullptr ? static_cast<size_t>(dot - text) : std::strlen(text);
    std::memcpy(fields.name, text, std::min(name_length, sizeof fields.name));
    if (dot != nullptr) {
        std::memcpy(fields.extension, dot + 1,
                    std::min(std::strlen(dot + 1), sizeof fields.extension));
    }
    return fields;
}

size_t build_field(const char* old_field, const char* target_field, size_t width, char* out) {
    size_t n = 0;
    for (; n < width; ++n) {
        if (old_field[n] == '?' && target_field[n] == '?') break;
        out[n] = target_field[n] == '?' ? old_field[n] : target_field[n];
    }
    return n;
}

struct RenameState {
    dos::SearchRecord search_record;  // for the look whether a new name is taken
};
RenameState rename_state;

// Whether a directory search finds an entry of the name, of any attribute.
bool name_taken(const char* path) {
    dos::set_search_record(&rename_state.search_record);
    const bool found = dos::find_first(path, kAnyEntry) == 0;
    dos::set_search_record(&directory.search_record);
    return found;
}

// The full path of `name` (a name of the list's size) in the logged
// directory.
void logged_path(const char (&name)[sizeof(FileEntry::name)], char* out) {
    FileEntry entry{};
    std::memcpy(entry.name, name, sizeof entry.name);
    entry_path(entry, out);
}

// The list sorted again; the pointer stays on the entry it was on.
void sort_keeping_pointer() {
    char name[sizeof(FileEntry::name)];
    std::memcpy(name, entry_at_pointer().name, sizeof name);
    sort_entries();
    for (int i = 0; i < file_table.count; ++i) {
        if (std::strcmp(file_table.entries[i].name, name) == 0) {
            file_table.pointer = static_cast<int16_t>(i);
            return;
        }
    }
}

// The name of the entry after it was renamed to `typed`: the typed text,
// its last part as DOS stores it (a part longer than 8.3 is cut).
void renamed_name(const char* typed, char* out) {
    std::strcpy(out, typed);
    const char* last = std::strrchr(typed, '\\');
    if (last == nullptr) last = std::strchr(typed, ':');
    const size_t kept = last != nullptr ? static_cast<size_t>(last - typed + 1) : 0;
    if (name_taken(typed)) {
        std::strncpy(out + kept, rename_state.search_record.name, sizeof(FileEntry::name) - kept);
        out[sizeof(FileEntry::name) - 1] = '\0';
    }
}

void rename_single_file() {
    put_text("\n\nEnter New Name (filename.ext): ");
    char typed[kNameLength + 1];
    if (read_line(typed, kNameLength) == 0) return;
    FileEntry& entry = entry_at_pointer();
    if (!entry_still_listed(entry)) {
        diskette_changed();
        return;
    }
    char from[kFullPathBytes];
    entry_path(entry, from);
    if (dos::rename(from, typed) != 0) {
        show_alert("Filename Already Exists!");
        return;
    }
    char name[sizeof entry.name];
    renamed_name(typed, name);
    listed_file_renamed(entry.name, name);
    std::memcpy(entry.name, name, sizeof entry.name);
    sort_keeping_pointer();
}

void rename_matching_files() {
    put_text("\n\nRename Files Matching Wildcard: ");
    char pattern[kNameLength + 1];
    if (read_line(pattern, kNameLength) == 0) return;
    expand_wildcard(pattern);
    put_text("  To  ");
    char target[kNameLength + 1];
    const int target_length = read_line(target, kNameLength);
    put_text("\n\n");
    if (target_length == 0) return;
    expand_wildcard(target);

    bool renamed = false;
    for (int i = 0; i < file_table.count; ++i) {
        FileEntry& entry = file_table.entries[i];
        // "." and ".." are the logged directory and its parent, not entries
        // of their own.
        if (entry.name[0] == '.' || !match_wildcard(entry.name, pattern)) continue;
        char new_name[sizeof entry.name];
        rename_by_template(entry.name, target, new_name);
        if (std::strcmp(new_name, entry.name) == 0) continue;
        char from[kFullPathBytes];
        char to[kFullPathBytes];
        entry_path(entry, from);
        logged_path(new_name, to);
        if (name_taken(to)) continue;
        if (!entry_still_listed(entry)) {
            diskette_changed();
            return;
        }
        if (dos::rename(from, to) != 0) continue;
        put_format("Renaming  -->  %-12s  to  %-12s\n", entry.name, new_name);
        listed_file_renamed(entry.name, new_name);
        std::memcpy(entry.name, new_name, sizeof entry.name);
        renamed = true;
    }
    if (renamed) sort_keeping_pointer();
}

}  // namespace

void rename_by_template(const char* old_name, const char* target, char* new_name) {
    const NameFields old_fields = fields_of(old_name);
    const NameFields target_fields = fields_of(target);
    size_t n = build_field(old_fields.name, target_fields.name, sizeof old_fields.name, new_name);
    char extension[sizeof old_fields.extension];
    const size_t extension_length = build_field(old_fields.extension, target_fields.extension,
                                                sizeof old_fields.extension, extension);
    if (extension_length > 0) {
        new_name[n++] = '.';
        std::memcpy(new_name + n, extension, extension_length);
        n += extension_length;
    }
    new_name[n] = '\0';
}

void rename_command(uint8_t) {
    if (settings.mode == 'S') {
        rename_single_file();
    } else {
        rename_matching_files();
    }
}

}  // namespace filecaddy
