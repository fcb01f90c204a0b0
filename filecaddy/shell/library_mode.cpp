// library_mode.cpp -- the = command: library mode's own key loop, its help,
// the stats line, the member line and pointer, member tagging, the list of
// bad members, and View, Print and Log inside library mode.
//
// A critical error inside library mode comes back to this loop, not to the
// main one: the library the user had open stays open and the member line
// comes back, so the program never acts on a library it takes for closed,
// or the reverse.  The loop is left only with X.
#include "filecaddy/shell/library_mode.h"

#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "filecaddy/text/expanded_text.h"
#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/print_text.h"
#include "filecaddy/text/view_text.h"
#include "platform/dos.h"

namespace filecaddy {

LibraryState library;

namespace {

constexpr int kWildcardChars = 12;

struct LibraryKey {
    uint8_t key;
    bool needs_library;
    void (*run)(uint8_t key);
};

void show_library_list() {
    std::strcpy(directory.search_pattern, "*.lbr");
    read_directory();
}

void show_mode_banner() {
    put_text("\n\n\nLibrary Mode             ? -- HELP\n\n");
}

bool at_active_member() {
    return library.lib_pointer != 0 &&
           library.lib_directory[library.lib_pointer].status == kActiveMember;
}

char tag_character(char mark) {
    if (mark == kMemberTagged) return '*';
    if (mark == kMemberProcessed) return '#';
    return ' ';
}

void show_tag_total() {
    put_format(" (Tag File=%7ld)", static_cast<long>(file_table.tag_total));
}

// Tags or untags the member at the pointer: '+' or 'T' tags, '-' or ' '
// untags.  Only active members take marks; an 'A' mark can only become 'T'.
void tag_member(char mark, bool show_line) {
    if (!at_active_member()) return;
    char& current = library.lib_marks[library.lib_pointer];
    if (current == kMemberProcessed && mark != '+' && mark != kMemberTagged) return;
    if (mark == '+') mark = kMemberTagged;
    if (mark == '-') mark = kMemberUntagged;
    if (current == mark) return;
    if (show_line) show_member_line();
    const uint32_t size = member_bytes(library.lib_directory[library.lib_pointer]);
    if (mark == kMemberTagged) {
        add_to_tag_total(size);
    } else {
        take_from_tag_total(size);
    }
    current = mark;
    show_tag_total();
}

void tag_members(uint8_t key) {
    if (key == '+' || key == '-') {
        tag_member(static_cast<char>(key), false);
        step_member(+1);
        return;
    }
    const char mark = key == 'U' ? kMemberUntagged : kMemberTagged;
    put_text(mark == kMemberTagged ? "\n\nTag" : "\n\nUntag");
    put_text(" What Files: ");
    char pattern[kWildcardChars + 1];
    if (read_line(pattern, kWildcardChars) == 0) {
        put_text("\n");
        return;
    }
    // A member's CP/M name may hold characters a DOS name never does ('+',
    // '/'): they stand for themselves, never ending the name or a directory.
    const MemberPattern wanted = member_pattern(pattern);
    const uint16_t remembered = library.lib_pointer;
    for (int i = 1; i < library.lib_entry_count; ++i) {
        const LibraryEntry& entry = library.lib_directory[i];
        if (entry.status != kActiveMember || !member_name_fits(entry, wanted)) continue;
        library.lib_pointer = static_cast<uint16_t>(i);
        tag_member(mark, true);
    }
    library.lib_pointer = remembered;
    put_text("\n");
}

void retag_members(uint8_t) {
    const uint16_t remembered = library.lib_pointer;
    for (int i = 1; i < library.lib_entry_count; ++i) {
        if (library.lib_marks[i] != kMemberProcessed) continue;
        library.lib_marks[i] = kMemberTagged;
        library.lib_pointer = static_cast<uint16_t>(i);
        show_member_line();
        put_text("  Retagging!!");
        add_to_tag_total(member_bytes(library.lib_directory[i]));
    }
    library.lib_pointer = remembered;
}

// Starts reading the member in `slot` from its first record; nothing beyond
// its last record is ever read.
void start_member_text(int slot) {
    const LibraryEntry& entry = library.lib_directory[slot];
    dos::seek(library.lib_handle, static_cast<int32_t>(record_offset(entry.index)),
              dos::kFromStart);
    library.lib_member_end = record_offset(uint32_t{entry.index} + entry.length);
    start_reading(text_reader, library.lib_handle, member_bytes(entry));
}

void view_member(bool wordstar) {
    if (!at_active_member()) return;
    start_member_text(library.lib_pointer);
    const LibraryEntry& entry = library.lib_directory[library.lib_pointer];
    const char* stored_name = start_text(text_reader, library.lib_handle, member_bytes(entry));
    view_text(text_reader, wordstar, stored_name);
}

// 1 when printing must stop.
int print_member(int slot, bool wordstar) {
    start_member_text(slot);
    return print_text(text_reader, member_text_name(library.lib_directory[slot]).text, wordstar);
}

void print_members() {
    const bool wordstar = ask_wordstar_printing();
    if (!open_printer()) return;
    if (settings.mode == 'S') {
        if (at_active_member()) print_member(library.lib_pointer, wordstar);
    } else {
        const char wanted = ask_tagged_or_untagged("Print");
        if (wanted != 0) {
            for (int i = 1; i < library.lib_entry_count; ++i) {
                if (library.lib_marks[i] != wanted ||
                    library.lib_directory[i].status != kActiveMember) {
                    continue;
                }
                if (print_member(i, wordstar) != 0) break;
                if (library.lib_marks[i] == kMemberTagged) {
                    library.lib_marks[i] = kMemberProcessed;
                    take_from_tag_total(member_bytes(library.lib_directory[i]));
                }
            }
        }
    }
    close_printer();
}

// L's question and change of directory; then the libraries of the new
// directory are listed (the list's own name pattern and header stay).
void log_library_directory(uint8_t) {
    if (library_open(library)) {
        show_alert("You Must Close Library First.");
        return;
    }
    if (!change_logged_directory()) return;
    take_current_directory();
    std::strcpy(directory.search_pattern, "*.Lbr");
    read_directory();
}

void close_command(uint8_t) {
    close_library();
    show_mode_banner();
    show_library_list();
}

void forward(uint8_t) {
    if (library_open(library)) {
        step_member(+1);
    } else {
        step_forward();
    }
}

constexpr const char* kHelpLines[] = {
    "Library Commands:\n\n",
    "A -- Add Files To Library   P -- Print A Member       X -- Exit Library Mode\n",
    "B -- Back Up 1 Member       R -- Reorganize Library   Y -- Undelete Member\n",
    "C -- Close Library          S -- Show Library Stats   . -- Make A Library\n",
    "D -- Delete Members         T -- Mass Member Tag      + -- Tag Member\n",
    "E -- Extract Members        U -- Mass Member Untag    - -- Untag Member\n",
    "L -- Log To New DRIVR/DIR   V -- View Member          ' ',CR - Forward 1\n",
    "M -- Mode Select            W -- View WordStar Member * -- Retag Members\n",
    "O -- Open A Library         X -- Exit Library Mode    \\ -- List Bad Members\n",
};

void show_library_help(uint8_t) {
    show_banner(BannerEnd::kNothing);
    for (const char* line : kHelpLines)
        put_text(line);
    show_library_stats();
}

// X is not in the table: it ends the loop.
constexpr LibraryKey kLibraryKeys[] = {
    {'.', false, [](uint8_t) { make_library(); }},
    {'?', false, show_library_help},
    {'L', false, log_library_directory},
    {'M', false, toggle_mode},
    {'O', false, [](uint8_t) { open_library(); }},
    {'S', false, [](uint8_t) { show_library_stats(); }},
    {' ', false, forward},
    {kCarriageReturn, false, forward},
    {'A', true, [](uint8_t) { add_members(); }},
    {'B', true, [](uint8_t) { step_member(-1); }},
    {'C', true, close_command},
    {'R', true, [](uint8_t) { reorganize_library(); }},
    {'D', true, [](uint8_t) { delete_members(); }},
    {'E', true, [](uint8_t) { extract_members(); }},
    {'P', true, [](uint8_t) { print_members(); }},
    {'T', true, tag_members},
    {'U', true, tag_members},
    {'+', true, tag_members},
    {'-', true, tag_members},
    {'V', true, [](uint8_t) { view_member(false); }},
    {'W', true, [](uint8_t) { view_member(true); }},
    {'Y', true, [](uint8_t) { undelete_member(); }},
    {'*', true, retag_members},
    {'\\', true, [](uint8_t) { list_bad_members(); }},
};

void run_library_key(uint8_t key) {
    for (const LibraryKey& command : kLibraryKeys) {
        if (command.key != key) continue;
        if (command.needs_library && !library_open(library)) return;
        command.run(key);
        return;
    }
}

void enter_library_mode() {
    show_mode_banner();
    settings.mode = 'S';
    mark_library_closed();
    library.lib_entry_count = 0;
    library.lib_free = 0;
    library.lib_deleted = 0;
    show_library_list();
}

// Runs keys until X has closed the library.
void library_loop() {
    for (;;) {
        if (program.critical_error_pending) report_critical_error();
        if (library_open(library)) {
            show_member_line();
        } else {
            show_entry_line();
        }
        const uint8_t key = read_command_key();
        put_char(static_cast<char>(key));
        if (key == 'X') {
            if (library_open(library)) close_library();
            return;
        }
        run_library_key(key);
    }
}

}  // namespace

void add_to_tag_total(uint32_t bytes) {
    file_table.tag_total =
        static_cast<int32_t>(static_cast<uint32_t>(file_table.tag_total) + bytes);
}

void take_from_tag_total(uint32_t bytes) {
    file_table.tag_total =
        static_cast<int32_t>(static_cast<uint32_t>(file_table.tag_total) - bytes);
}

void show_library_stats() {
    if (!library_open(library)) {
        show_alert("No Library Open!");
        return;
    }
    put_text("\n\n");
    put_format(
        "Library: %s\nTotal Slots: %3d  Free Slots: %3d  Deleted Members: %3d  Bad Members: "
        "%3d\n\n",
        library.lib_path, library.lib_entry_count - 1, library.lib_free, library.lib_deleted,
        library.lib_bad);
}

void show_member_line() {
    if (!library_open(library)) {
        show_entry_line();
        return;
    }
    if (library.lib_pointer == 0) {
        put_text("\nNo Members In Library. ");
        return;
    }
    const LibraryEntry& entry = library.lib_directory[library.lib_pointer];
    put_format("\n%-3d   %-12s   (%6ld)  [%-7s] %c %c: ", library.lib_pointer,
               member_text_name(entry).text, static_cast<long>(member_bytes(entry)),
               entry.status == kActiveMember ? "ACTIVE" : "DELETED", settings.mode,
               tag_character(library.lib_marks[library.lib_pointer]));
}

void step_member(int step) {
    const int last = library.lib_entry_count - 1;
    int candidate = library.lib_pointer;
    // Every other slot is looked at once at most.
    for (int looked = 0; looked < last; ++looked) {
        candidate += step;
        if (candidate <= 0) candidate = last;
        if (candidate > last) {
            if (library.lib_pointer == 0) return;
            candidate = 1;
        }
        if (candidate == library.lib_pointer) return;
        const uint8_t status = library.lib_directory[candidate].status;
        if (status == kActiveMember || status == kDeletedMember) {
            library.lib_pointer = static_cast<uint16_t>(candidate);
            return;
        }
    }
}

void list_bad_members() {
    if (library.lib_bad == 0) {
        show_alert_format("%s Does Not Have Any Bad Members.", library.lib_path);
        return;
    }
    for (int i = 1; i < library.lib_entry_count; ++i) {
        if (library.lib_directory[i].status != kBadMember) continue;
        put_format("\n%-12s Is Bad.", member_text_name(library.lib_directory[i]).text);
    }
}

void library_mode_shell() {
    bool entered = false;
    for (;;) {
        try {
            if (!entered) {
                entered = true;
                enter_library_mode();
            }
            library_loop();
            break;
        } catch (const CriticalErrorRestart&) {
            // The command is abandoned; the loop shows the message.
        }
    }
    // Out of library mode: a critical error from here on is the main loop's.
    program.library_mode = false;
    file_table.tag_total = 0;
    reread_directory();
}

}  // namespace filecaddy
