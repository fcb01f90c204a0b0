// tagging.cpp -- the tag marks and their commands (T, U, +, -, A), the mode
// switch (M), the tagged-or-untagged question and the list of tagged names.
//
// tag_total is the sum of the sizes of the entries marked 'T' at all times;
// it is kept in unsigned arithmetic so that large files wrap instead of
// overflowing.
#include "filecaddy/core/tagging.h"

#include "filecaddy/core/console.h"
#include "filecaddy/core/program.h"

namespace filecaddy {

Settings settings;

namespace {

void add_to_total(uint32_t size) {
    file_table.tag_total = static_cast<int32_t>(static_cast<uint32_t>(file_table.tag_total) + size);
}

void take_from_total(uint32_t size) {
    file_table.tag_total = static_cast<int32_t>(static_cast<uint32_t>(file_table.tag_total) - size);
}

void set_mark(FileEntry& entry, char mark) {
    if (entry.tag == kTagged) take_from_total(entry.size);
    entry.tag = mark;
    if (mark == kTagged) add_to_total(entry.size);
}

constexpr int kWildcardLength = 12;

}  // namespace

int tag_entry(char mark, bool show_line) {
    if (mark == '+') mark = kTagged;
    if (mark == '-') mark = kUntagged;
    FileEntry& entry = entry_at_pointer();
    if (entry.tag == kProcessed && mark != kTagged) return 0;
    if (entry.tag == mark) return 0;
    if (is_directory(entry)) return 0;
    if (show_line) show_entry_line();
    set_mark(entry, mark);
    // Shown unsigned: a total past 2 GiB is still a size, not a debt.
    put_format(" (Tag file=%7lu)",
               static_cast<unsigned long>(static_cast<uint32_t>(file_table.tag_total)));
    return 1;
}

void tag_by_wildcard(char key) {
    if (key == '+' || key == '-') {
        tag_entry(key, false);
        step_forward();
        return;
    }
    char mark = key == 'U' ? kUntagged : kTagged;
    put_text(mark == kTagged ? "\n\nTag" : "\n\nUntag");
    put_text(" What Files: ");
    char pattern[kWildcardLength + 1];
    if (read_line(pattern, kWildcardLength) == 0) {
        put_text("\n");
        return;
    }
    expand_wildcard(pattern);
    int16_t pointer = file_table.pointer;
    for (int i = 0; i < file_table.count; ++i) {
        if (!match_wildcard(file_table.entries[i].name, pattern)) continue;
        file_table.pointer = static_cast<int16_t>(i);
        tag_entry(mark, true);
    }
    file_table.pointer = pointer;
    put_text("\n");
}

void retag_processed() {
    int16_t pointer = file_table.pointer;
    for (int i = 0; i < file_table.count; ++i) {
        FileEntry& entry = file_table.entries[i];
        if (entry.tag != kProcessed) continue;
        set_mark(entry, kTagged);
        file_table.pointer = static_cast<int16_t>(i);
        show_entry_line();
        put_text("  Retagging!!");
    }
    file_table.pointer = pointer;
}

void toggle_mode() {
    put_text(" MODE = ");
    settings.mode = settings.mode == 'S' ? 'M' : 'S';
    put_text(settings.mode == 'M' ? "MULTI-FILE" : "SINGLE-FILE");
}

char ask_tagged_or_untagged(const char* verb) {
    put_format("\n\n%s Tagged Or Untagged %s (T/U)? ", verb,
               program.open_library != nullptr ? "Members" : "Files");
    uint8_t key = read_key();
    put_char(static_cast<char>(key));
    put_text("\n");
    if (key == 'T') return kTagged;
    if (key == 'U') return kUntagged;
    return 0;
}

void mark_processed(FileEntry& entry) {
    if (entry.tag == kTagged) set_mark(entry, kProcessed);
}

void list_tagged_names() {
    char wanted = ask_tagged_or_untagged("List");
    if (wanted == 0) return;
    NameListing listing;
    listing.escape_ends_at_pause = true;
    for (int i = 0; i < file_table.count; ++i) {
        if (poll_key() == kEscape) {
            put_text("\n\n");
            return;
        }
        const FileEntry& entry = file_table.entries[i];
        if (entry.tag != wanted) continue;
        if (listing.printed == 0) put_text("\nPress ESC Anytime To Abort List. .\n\n");
        if (list_name(listing, entry.name) == kEscape) return;
    }
}

}  // namespace filecaddy
