// menu_two.cpp -- the byte operations menu: one operation over a whole file,
// written to a new file.
//
// The questions run in a fixed order: the option, the two file names, then
// the operand (a value, a rotation count, or the old and new sequences of a
// replace).  From the moment the source is open every way out closes it;
// processing closes both files itself.  Messages stay 8 seconds.
#include "konva/menus/menu_two.h"

#include <iterator>

#include "konva/bytes/byte_ops.h"
#include "konva/bytes/byte_sequence_file.h"
#include "konva/bytes/replace.h"
#include "konva/convert/engine/engine.h"
#include "konva/menus/file_checks.h"
#include "konva/menus/help.h"
#include "konva/menus/hex_entry.h"
#include "konva/menus/state.h"
#include "konva/screen/screen.h"
#include "konva/screen/screen_text.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace konva {

namespace {

constexpr int kMessageSeconds = 8;
constexpr int kScanEnd = 0x4F;
constexpr int kScanEnter = 0x1C;
constexpr int kEndKey = -1;

// How an option is asked for.
enum class Operand { kValue, kNone, kRotation, kSequences };

struct OptionEntry {
    char key;  // upper case; the typed key is upper-cased to match
    const char* name;
    Operand operand;
    ByteOp op;  // for every option but replace
};

constexpr OptionEntry kOptions[] = {
    {'A', "AND", Operand::kValue, ByteOp::kAnd},    {'X', "XOR", Operand::kValue, ByteOp::kXor},
    {'O', "OR", Operand::kValue, ByteOp::kOr},      {'N', "NOT", Operand::kNone, ByteOp::kNot},
    {'E', "", Operand::kSequences, ByteOp::kNot},   {'R', "ROR", Operand::kRotation, ByteOp::kRor},
    {'L', "ROL", Operand::kRotation, ByteOp::kRol},
};

const OptionEntry* find_option(int key) {
    for (const OptionEntry& entry : kOptions) {
        if (entry.key == dos::ascii_upper(key)) return &entry;
    }
    return nullptr;
}

constexpr int kMenuTextLimit = 450;

constexpr TextLine kMenu[] = {
    {1, 37, "KONVA"},
    {2, 36, "Menu Two"},
    {4, 28, "Logical and Bit Options"},
    {6, 22, "[A]ND                [O]R"},
    {8, 22, "[N]OT                [X]OR"},
    {10, 22, "RO[L]                RO[R]"},
    {12, 22, "r[E]place            [?]=Help and Info"},
    {15, 18, "Press Space Bar to Change Menus or End to Exit"},
};

// The two questions for the sequences of a replace.
struct SequenceQuestion {
    const char* question;
    const char* prompt;
    int prompt_cursor;   // the column where the typed entry starts
    bool empty_allowed;  // an empty new sequence deletes the old one
};

constexpr SequenceQuestion kOldQuestion = {"Old Values: Hex, ASCII, or Disk File input (H/A/F)?",
                                           "Enter old value(s): ", 21, false};
constexpr SequenceQuestion kNewQuestion = {"New Values: Hex, ASCII, or Disk File input (H/A/F)?",
                                           "Enter new value(s) (return only=delete): ", 42, true};

// Where a step of the menu leads.
enum class Flow {
    kGoOn,
    kTop,             // the menu is drawn again
    kOptionQuestion,  // the option is asked again, the menu left as it is
    kBackToMenuOne,
    kEnd,
    kWriteFailed,
};

struct MenuTwoState {
    const OptionEntry* option = nullptr;
    uint8_t operand = 0;  // the value, or the rotation count
    SequenceRecord old_values;
    SequenceRecord new_values;
    NameRecord sequence_file_name;
};

MenuTwoState menu;

// The block of the byte operations, larger than the converters' input block.
struct OperationBlock {
    alignas(4096) uint8_t bytes[kByteOperationUnitBytes];
};
OperationBlock operation_block;

void show_message(int row, int column, const char* text) {
    write_at(row, column, text);
    pause_seconds(kMessageSeconds);
}

void show_timed_error(const char* text) {
    clear_row(22);
    show_message(22, 0, text);
    clear_row(22);
}

// One key of a question read with echo: an extended key gives End as
// kEndKey and any other as its scan code taken for a typed character.
int read_question_key() {
    const int key = read_key_echo();
    if (key != 0) return key;
    const int scan = read_key_echo();
    return scan == kScanEnd ? kEndKey : scan;
}

// The answer to a question of the menu, at the cursor.  End, Space and '?'
// (the help, after which the menu is drawn again) mean the same at every
// question; kGoOn leaves any other key in `key`.
Flow read_question(int& key) {
    key = read_question_key();
    if (key == kEndKey) return Flow::kEnd;
    if (key == ' ') return Flow::kBackToMenuOne;
    if (key == '?') {
        show_help_pages();
        return Flow::kTop;
    }
    return Flow::kGoOn;
}

char menu_text[kMenuTextLimit + 1];

void draw_menu() {
    if (menu_text[0] == '\0')
        compose_screen_text(kMenu, std::size(kMenu), menu_text, sizeof menu_text);
    clear_screen();
    screen_write(menu_text, cell(0, 0), kMenuTextLimit);
}

// The option question; kGoOn with menu.option set.
Flow ask_option() {
    for (;;) {
        clear_cells(cell(17, 0), 800);
        write_at(17, 0, "What Option: ");
        set_cursor(17, 13);
        int key = 0;
        if (const Flow flow = read_question(key); flow != Flow::kGoOn) return flow;
        menu.option = find_option(key);
        if (menu.option != nullptr) return Flow::kGoOn;
        show_message(20, 16, "Not a valid choice. Try again or End to exit.");
        clear_cells(cell(16, 0), 800);
    }
}

// The source and target names and their checks; kGoOn with the source open.
Flow ask_file_names() {
    for (;;) {
        clear_cells(cell(18, 0), 400);
        write_at(18, 0, "Name of Source file (drive optional): ");
        set_cursor(18, 38);
        if (line_input(state.source_name) == 0) return Flow::kEnd;
        bool source_missing = false;
        for (;;) {
            write_at(19, 0, "Name of target file: ");
            set_cursor(19, 21);
            if (line_input(state.target_name) == 0) return Flow::kEnd;
            if (!source_found(state.source_name.text)) {
                clear_row(20);
                show_message(20, 19, "KONVA aborted. Cannot find source file. ");
                source_missing = true;
                break;
            }
            if (!target_taken(state.target_name.text)) break;
            show_message(20, 19, "KONVA aborted. Target file already exists.");
            clear_cells(cell(19, 0), 480);
        }
        if (source_missing) continue;
        state.source_handle = dos::open(state.source_name.text, dos::kReadOnlyAccess);
        if (state.source_handle < 0) {
            show_message(20, 19, "KONVA aborted. Cannot open source file for reading.");
            return Flow::kEnd;
        }
        return Flow::kGoOn;
    }
}

Flow ask_value() {
    for (;;) {
        write_at(21, 0, menu.option->name);
        write_at(21, 3, " what value: ");
        set_cursor(21, 31);
        switch (read_hex_byte(menu.operand)) {
            case HexRead::kByte:
                return Flow::kGoOn;
            case HexRead::kDone:
                return Flow::kTop;
            case HexRead::kRestart:
                clear_cells(cell(21, 30), kColumns - 30);
                break;
        }
    }
}

Flow ask_rotation() {
    for (;;) {
        write_at(21, 0, menu.option->name);
        write_at(21, 4, "how many times (1-7): ");
        set_cursor(21, 26);
        const uint16_t key = bios_read_key();
        const int scan = key >> 8;
        const int character = key & 0xFF;
        if (scan == kScanEnd) return Flow::kBackToMenuOne;
        if (scan == kScanEnter) return Flow::kOptionQuestion;
        if (character >= '1' && character <= '7') {
            menu.operand = static_cast<uint8_t>(character - '0');
            return Flow::kGoOn;
        }
        show_message(23, 1,
                     "Value out of range. 1-7 for ROR or ROL.CR for new option or END to leave "
                     "menu.");
        clear_cells(cell(23, 0), 2 * kColumns);
    }
}

// Asks whether to keep a typed sequence as a byte-sequence file.
Flow ask_save(const SequenceRecord& record) {
    for (;;) {
        clear_row(22);
        write_at(22, 0, "Save byte sequence as a file?(Y/N)");
        set_cursor(22, 34);
        int key = read_key_echo();
        if (key == 0) read_key_echo();  // an extended key answers nothing
        if (key == ' ') return Flow::kBackToMenuOne;
        key &= ~0x20;
        if (key == 'N') return Flow::kGoOn;
        if (key != 'Y') continue;
        clear_row(22);
        menu.sequence_file_name.clear();
        write_at(22, 0, "As file: ");
        set_cursor(22, 9);
        if (line_input(menu.sequence_file_name) == 0) return Flow::kTop;
        const SequenceFileStatus status = save_sequence_file(
            menu.sequence_file_name.text, record, state.source_name.text, state.target_name.text);
        if (status == SequenceFileStatus::kOk) return Flow::kGoOn;
        show_timed_error(sequence_file_message(status));
        if (status == SequenceFileStatus::kWriteFailed) return Flow::kWriteFailed;
    }
}

// Bytes typed in hexadecimal, up to 30; Backspace starts the entry again.
void enter_hex_sequence(SequenceRecord& record, const SequenceQuestion& q) {
    record.clear();
    set_cursor(21, q.prompt_cursor);
    while (record.length < kMaxSequenceLength) {
        uint8_t byte = 0;
        const HexRead result = read_hex_byte(byte);
        if (result == HexRead::kDone) return;
        if (result == HexRead::kByte) {
            record.text[record.length++] = static_cast<char>(byte);
            continue;
        }
        record.clear();
        clear_cells(cell(21, q.prompt_cursor - 1), kColumns);
        set_cursor(21, q.prompt_cursor);
    }
}

// A sequence from a byte-sequence file; false when the name was left empty.
bool read_sequence_from_file(SequenceRecord& record) {
    for (;;) {
        clear_row(21);
        write_at(21, 0, "Enter file name: ");
        set_cursor(21, 17);
        if (line_input(menu.sequence_file_name) == 0) return false;
        const SequenceFileStatus status = read_sequence_file(menu.sequence_file_name.text, record);
        if (status == SequenceFileStatus::kOk) return true;
        show_timed_error(sequence_file_message(status));
    }
}

Flow ask_sequence(SequenceRecord& record, const SequenceQuestion& q) {
    for (;;) {
        clear_cells(cell(20, 0), 480);
        write_at(20, 0, q.question);
        set_cursor(20, 52);
        int key = 0;
        if (const Flow flow = read_question(key); flow != Flow::kGoOn) return flow;
        switch (dos::ascii_upper(key)) {
            case 'H':
            case 'A':
                write_at(21, 0, q.prompt);
                if (dos::ascii_upper(key) == 'H') {
                    enter_hex_sequence(record, q);
                } else {
                    set_cursor(21, q.prompt_cursor);
                    line_input(record);
                }
                if (record.length > 0) return ask_save(record);
                return q.empty_allowed ? Flow::kGoOn : Flow::kTop;
            case 'F':
                if (read_sequence_from_file(record)) return Flow::kGoOn;
                break;
            default:
                clear_cells(cell(20, 0), 180);
                break;
        }
    }
}

Flow ask_operand() {
    switch (menu.option->operand) {
        case Operand::kValue:
            return ask_value();
        case Operand::kNone:
            return Flow::kGoOn;
        case Operand::kRotation:
            return ask_rotation();
        case Operand::kSequences:
            break;
    }
    const Flow flow = ask_sequence(menu.old_values, kOldQuestion);
    if (flow != Flow::kGoOn) return flow;
    return ask_sequence(menu.new_values, kNewQuestion);
}

int32_t read_source(void*, uint8_t* into, uint32_t count) {
    return dos::read(state.source_handle, into, count);
}

int32_t write_target(void*, const uint8_t* bytes, uint32_t count) {
    return dos::write(state.target_handle, bytes, count);
}

// Creates the target and runs the operation; both files are closed after.
Flow process() {
    // Made new, never over an existing file, and marked unfinished until the
    // operation has written all of it.
    state.target_handle = dos::create_new(state.target_name.text, 0);
    if (state.target_handle < 0) {
        write_at(20, 19, "KONVA aborted. Cannot create target file.");
        dos::close(state.source_handle);
        return Flow::kEnd;
    }
    dos::mark_unfinished(state.target_handle);
    set_cursor(23, 0);
    tty_write("Converting . . . ");
    tty_write(state.source_name.text);
    tty_write(" . . . to . . . ");
    tty_write(state.target_name.text);

    const ByteSource source{read_source, nullptr};
    const ByteSink sink{write_target, nullptr};
    StreamResult result;
    if (menu.option->operand == Operand::kSequences) {
        result = run_replace(sequence_bytes(menu.old_values), menu.old_values.length,
                             sequence_bytes(menu.new_values), menu.new_values.length, source, sink,
                             blocks.input, kReadUnitBytes);
    } else {
        result = run_byte_operation(make_byte_operation(menu.option->op, menu.operand), source,
                                    sink, operation_block.bytes, kByteOperationUnitBytes);
    }
    dos::close(state.source_handle);
    dos::close(state.target_handle);
    menu.old_values.clear();
    menu.new_values.clear();
    if (result == StreamResult::kReadFailed) {
        // What was written before the failed read is not the whole result.
        dos::delete_file(state.target_name.text);
        show_message(20, 19, "KONVA aborted. Cannot read source file.");
        return Flow::kEnd;
    }
    // Every operation, whatever the size of its source, leads back to the
    // top of this menu, ready for the next one.
    return result == StreamResult::kWriteFailed ? Flow::kWriteFailed : Flow::kTop;
}

// One pass from the option question to the end of processing.
Flow one_operation() {
    menu.option = nullptr;
    menu.old_values.clear();
    menu.new_values.clear();
    Flow flow = ask_option();
    if (flow != Flow::kGoOn) return flow;
    flow = ask_file_names();
    if (flow != Flow::kGoOn) return flow;
    flow = ask_operand();
    if (flow != Flow::kGoOn) {
        dos::close(state.source_handle);
        return flow;
    }
    return process();
}

}  // namespace

MenuTwoResult menu_two() {
    bool draw = true;
    for (;;) {
        if (draw) draw_menu();
        switch (one_operation()) {
            case Flow::kGoOn:
            case Flow::kTop:
                draw = true;
                break;
            case Flow::kOptionQuestion:
                draw = false;
                break;
            case Flow::kBackToMenuOne:
                return MenuTwoResult::kBackToMenuOne;
            case Flow::kEnd:
                return MenuTwoResult::kEnd;
            case Flow::kWriteFailed:
                return MenuTwoResult::kWriteFailed;
        }
    }
}

}  // namespace konva
