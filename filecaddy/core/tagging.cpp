// tagging.cpp -- the tag marks and the tagged-or-untagged question.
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

}  // namespace

void set_mark(FileEntry& entry, char mark) {
    if (entry.tag == kTagged) take_from_total(entry.size);
    entry.tag = mark;
    if (mark == kTagged) add_to_total(entry.size);
}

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

}  // namespace filecaddy
