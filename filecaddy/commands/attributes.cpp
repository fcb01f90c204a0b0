// attributes.cpp -- the Y command: set the DOS attributes of the file at the
// pointer, or of every tagged or untagged entry.
//
// The letters R, H and S name the read-only, hidden and system bits and A
// the archive bit; a letter left out clears its bit.  Directories take the
// bits too and stay directories.  The list then shows what DOS really holds
// for each entry, whether or not it took the new bits.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

constexpr int kLettersLength = 4;

struct Letter {
    char letter;
    uint8_t bit;
};
constexpr Letter kLetters[] = {
    {'A', dos::kArchive},
    {'H', dos::kHidden},
    {'R', dos::kReadOnly},
    {'S', dos::kSystem},
};

struct AttributeRequest {
    char letters[kLettersLength + 1];  // the letters typed among A, H, R and S, in typed order
    uint8_t attributes;
};

AttributeRequest request_of(const char* typed) {
    AttributeRequest request{};
    size_t kept = 0;
    for (const char* c = typed; *c != '\0'; ++c) {
        for (const Letter& letter : kLetters) {
            if (*c != letter.letter) continue;
            request.letters[kept++] = *c;
            request.attributes |= letter.bit;
        }
    }
    return request;
}

// Sets the attributes of one entry; false when the entry no longer names
// the file the list read (the directory has then been read again).
bool set_entry_attributes(FileEntry& entry, uint8_t attributes) {
    if (!entry_still_listed(entry)) {
        diskette_changed();
        return false;
    }
    char path[kFullPathBytes];
    entry_path(entry, path);
    dos::set_attributes(path, attributes);
    // What DOS holds now, the directory bit included, whether or not it
    // took the new bits.
    const int now = dos::get_attributes(path);
    if (now >= 0) entry.attributes = static_cast<uint8_t>(now);
    return true;
}

}  // namespace

void attribute_command(uint8_t) {
    put_text("\n\nSet File(s) to (A,H,R,S): ");
    char typed[kLettersLength + 1];
    if (read_line(typed, kLettersLength) == 0) return;
    const AttributeRequest request = request_of(typed);

    if (settings.mode == 'S') {
        set_entry_attributes(entry_at_pointer(), request.attributes);
        return;
    }
    const char wanted = ask_tagged_or_untagged("Set Attributes");
    if (wanted == 0) return;
    for (int i = 0; i < file_table.count; ++i) {
        FileEntry& entry = file_table.entries[i];
        // "." and ".." are the logged directory and its parent, not entries
        // of their own.
        if (entry.tag != wanted || entry.name[0] == '.') continue;
        put_format("\nSetting  -->  %s  To  %s", entry.name, request.letters);
        if (!set_entry_attributes(entry, request.attributes)) return;
    }
}

}  // namespace filecaddy
