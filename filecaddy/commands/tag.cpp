// tag.cpp -- the commands of the tag marks: T, U, + and - (by wildcard or at
// the pointer), A (processed back to tagged), M (the mode switch) and \ (the
// list of tagged or untagged names).
#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

// Twelve characters hold a full 8.3 pattern, eight for the name, the dot and three for the
// extension; the buffer below adds one for the NUL.
constexpr int kWildcardLength = 12;

}  // namespace

void tag_by_wildcard(uint8_t key) {
    // These two keys skip the prompt: the key itself goes to tag_entry as the mark, for the entry
    // at the pointer, and the pointer then steps on.
    if (key == '+' || key == '-') {
        tag_entry(static_cast<char>(key), false);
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
    // tag_entry works on the entry at the pointer, so the loop moves the pointer to each match and
    // the saved value is put back afterwards.
    int16_t pointer = file_table.pointer;
    for (int i = 0; i < file_table.count; ++i) {
        if (!match_wildcard(file_table.entries[i].name, pattern)) continue;
        file_table.pointer = static_cast<int16_t>(i);
        tag_entry(mark, true);
    }
    file_table.pointer = pointer;
    put_text("\n");
}

void retag_processed(uint8_t) {
    int16_t pointer = file_table.pointer;
    for (int i = 0; i < file_table.count; ++i) {
        FileEntry& entry = file_table.entries[i];
        if (entry.tag != kProcessed) continue;
        // The mark changes before the line is drawn, so the line already shows the entry as
        // tagged.
        set_mark(entry, kTagged);
        file_table.pointer = static_cast<int16_t>(i);
        show_entry_line();
        put_text("  Retagging!!");
    }
    file_table.pointer = pointer;
}

void toggle_mode(uint8_t) {
    put_text(" MODE = ");
    settings.mode = settings.mode == 'S' ? 'M' : 'S';
    put_text(settings.mode == 'M' ? "MULTI-FILE" : "SINGLE-FILE");
}

void list_tagged_names(uint8_t) {
    char wanted = ask_tagged_or_untagged("List");
    if (wanted == 0) return;
    NameListing listing;
    listing.escape_ends_at_pause = true;
    for (int i = 0; i < file_table.count; ++i) {
        // Polled for every entry, also those not listed, so that ESC works during a long run
        // without a match.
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
