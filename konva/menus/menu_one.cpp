// menu_one.cpp -- KONVA's start, Menu One and the main loop.
#include "konva/menus/menu_one.h"

#include <iterator>

#include "konva/convert/engine/conversion_table.h"
#include "konva/menus/file_checks.h"
#include "konva/menus/help.h"
#include "konva/menus/menu_two.h"
#include "konva/menus/state.h"
#include "konva/screen/screen.h"
#include "konva/screen/screen_text.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/video.h"

namespace konva {

namespace {

// Runs the menu dialogue as a state machine: run_konva holds a Step, calls the function for it and
// takes the next Step from what that returns. An ordinary conversion passes through top,
// source_question, target_question, option, file_names and another. The answers travel between the
// steps in the shared `state` and `choice`, so option and file_names depend on a question step
// having chosen a conversion first. End at either format question leads to the closing question,
// and the program leaves through end_program.
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanSpace = 0x39;
constexpr int kMenuTextLimit = 450;

// The dollar sign ends the text for DOS's print-string call, in place of a NUL.
const char kOldDos[] = "KONVA aborted. Requires DOS 2.x or greater.\r\n$";
const char kNotValid[] = "Not a valid choice. Try again or End to exit.";
const char kSame[] = "Source and Target formats must be different. Try again.";
const char kNotAvailable[] = "This option not yet available. Sorry.";
const char kDorP[] = "Not a valid choice: D or P only.";
const char kNoSource[] = "KONVA aborted. Cannot find source file. ";
const char kTargetExists[] = "KONVA aborted. Target file already exists.";
const char kCannotOpen[] = "KONVA aborted. Cannot open source file for reading.";
const char kCannotCreate[] = "KONVA aborted. Cannot create target file.";
const char kCannotWrite[] = "KONVA aborted. Cannot write to target file. Disk possibly full.";
const char kCannotRead[] = "KONVA aborted. Cannot read source file.";
// The only target that can fill up is a Multimate document.
const char kDocumentFull[] =
    "Multimate document full (48 pages, 128 blocks): the rest was not converted.";
// Row 24 is free while the closing question is asked on row 23.
constexpr int kNoticeRow = 24;

const char kRule[] =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
// Each escape is one byte, so the size less the closing NUL is the width on screen: 30 cells,
// columns 25 to 54 in the banner.
static_assert(sizeof kRule - 1 == 30);

constexpr TextLine kBanner[] = {
    {1, 37, "KONVA"},
    {2, 35, "Version 2.12"},
    {6, 25, kRule},
};

constexpr TextLine kMenuOne[] = {
    {1, 37, "KONVA"},
    {2, 36, "Menu One"},
    {4, 30, "Format Converters"},
    {6, 22, "[W]ordstar           [S]idekick"},
    {8, 22, "[A]scii              wordstar[2]000"},
    {10, 22, "reduce s[P]aces      [M]ultimate"},
    {12, 22, "[X]ywrite            [?]=Help and Info"},
    {14, 18, "Press Space Bar To Change Menus or End to Exit"},
};

struct Texts {
    char banner[400];
    char menu_one[kMenuTextLimit + 1];
};
Texts texts;

// Where the loop goes next.
enum class Step {
    kTop,
    kSourceQuestion,
    kTargetQuestion,
    kOption,
    kFileNames,
    kAnother,
    kWriteFailure,
};

// The conversion picked by source_question (reduce spaces) or target_question (a pair of formats).
// The option and file_names steps dereference it without a test, so no path may reach them while
// it is still null.
struct Choice {
    const Conversion* conversion = nullptr;
};
Choice choice;

// Holds the program for a second but leaves the text on the screen; the caller clears whatever
// rows it wants back.
void message(int row, int column, const char* text) {
    write_at(row, column, text);
    pause_seconds(1);
}

// Space at either format question comes here. A write failure reported by Menu Two shares the
// write_failure step, which works because both menus keep the target's name in the same `state`
// record.
Step after_menu_two() {
    switch (menu_two()) {
        case MenuTwoResult::kWriteFailed:
            return Step::kWriteFailure;
        case MenuTwoResult::kEnd:
            return Step::kAnother;
        case MenuTwoResult::kBackToMenuOne:
            break;
    }
    return Step::kTop;
}

Step top() {
    clear_screen();
    // The text is composed once by run_konva, which must happen before the first call of this
    // step.
    screen_write(texts.menu_one, cell(0, 0), kMenuTextLimit);
    return Step::kSourceQuestion;
}

Step source_question() {
    state.source_format = Format::kNone;
    // Two rows, 16 and 17, so that the target question of an earlier round goes along with the old
    // source answer.
    clear_cells(cell(16, 0), 2 * kColumns);
    write_at(16, 0, "Source file format (or option): ");
    set_cursor(16, 32);
    int key = read_key_echo();
    if (key == ' ') return after_menu_two();
    // An extended key arrives as a 0 followed by its scan code. The second read takes that code
    // out of the input, where it would otherwise pass for the next answer; End goes to the closing
    // question, any other such key redraws the menu.
    if (key == 0) return read_key_no_echo() == kScanEnd ? Step::kAnother : Step::kTop;
    if (key == '?') {
        show_help_pages();
        return Step::kTop;
    }
    Format format = format_of_key(key, true);
    if (format == Format::kNone) {
        message(21, 19, kNotValid);
        clear_cells(cell(21, 0), 2 * kColumns);
        return Step::kSourceQuestion;
    }
    state.source_format = format;
    // Reducing spaces has no target format, so the target question is skipped and the conversion
    // is set here.
    if (format == Format::kReduceSpaces) {
        choice.conversion = &reduce_spaces_conversion();
        return Step::kOption;
    }
    return Step::kTargetQuestion;
}

Step target_question() {
    write_at(17, 0, "Target file format: ");
    set_cursor(17, 20);
    // One BIOS read gives the scan code in the high byte and the character in the low byte, so End
    // and Space are told by their scan codes and no second read is needed for an extended key. The
    // read shows nothing itself, hence the echo by hand once those two are ruled out.
    uint16_t key = bios_read_key();
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    uint8_t character = static_cast<uint8_t>(key & 0xFF);
    if (scan == kScanEnd) return Step::kAnother;
    if (scan == kScanSpace) return after_menu_two();
    echo_at_cursor(character);
    // A character of 0 is an extended key other than End, refused as an invalid choice without
    // being looked up.
    Format format = character == 0 ? Format::kNone : format_of_key(character, false);
    if (format == Format::kNone) {
        message(21, 19, kNotValid);
        clear_cells(cell(17, 0), 10 * kColumns);
        return Step::kTargetQuestion;
    }
    state.target_format = format;
    const Conversion& conversion = conversion_for(state.source_format, format);
    // Both refusals go back to the source question, because it is the pair that does not work and
    // either half may need to change.
    switch (conversion.kind) {
        case PairKind::kSame:
            message(21, 10, kSame);
            clear_cells(cell(16, 0), 860);
            return Step::kSourceQuestion;
        case PairKind::kNotAvailable:
            message(21, 19, kNotAvailable);
            clear_cells(cell(21, 0), 2 * kColumns);
            return Step::kSourceQuestion;
        case PairKind::kConvert:
            break;
    }
    // Only the address is kept, so the table must hand out a reference to an entry that outlives
    // this call.
    choice.conversion = &conversion;
    return Step::kOption;
}

// Whether to keep or delete dot-command lines (WordStar to ASCII).
void ask_dot_commands() {
    for (;;) {
        write_at(20, 0, "[D]elete or [P]reserve dot commands: ");
        set_cursor(20, 37);
        int key = read_key_echo();
        if (key == 0) read_key_no_echo();  // an extended key is no answer
        // An extended key leaves 0 here, which matches neither letter and so falls through to the
        // refusal below.
        int folded = dos::ascii_upper(key);
        if (folded == 'D' || folded == 'P') {
            state.delete_dot_commands = folded == 'D';
            return;
        }
        message(21, 16, kDorP);
        clear_cells(cell(20, 0), 2 * kColumns);
    }
}

// The tab width of WordStar to Xywrite.  A width of 0 would leave the
// converter nothing to divide by, so it is asked again like any other key.
// False when an extended key abandons the conversion.
bool ask_tab_width() {
    for (;;) {
        clear_row(20);
        write_at(20, 0, "What is the tab width (return=default of 5)? ");
        set_cursor(20, 45);
        int key = read_key_no_echo();
        if (key == 0) {
            // Takes the scan code out of the input before leaving, so that the source question
            // does not read it as an answer.
            read_key_no_echo();
            return false;
        }
        if (key == '\r' || (key >= '1' && key <= '9')) {
            // Return gives 5, and a digit its own value: '8' - '0' is 8.
            state.tab_width = static_cast<uint8_t>(key == '\r' ? 5 : key - '0');
            clear_row(20);
            return true;
        }
    }
}

// The extra question is a property of the chosen conversion, so one that needs none goes straight
// on to the file names.
Step option() {
    switch (choice.conversion->question) {
        case PairQuestion::kDotCommands:
            ask_dot_commands();
            break;
        case PairQuestion::kTabWidth:
            if (!ask_tab_width()) return Step::kTop;
            break;
        case PairQuestion::kNone:
            break;
    }
    return Step::kFileNames;
}

// False means an empty line, which file_names takes as the user giving up.
bool read_name(int row, const char* prompt, int column, NameRecord& name) {
    write_at(row, 0, prompt);
    set_cursor(row, column);
    int count = line_input(name);
    tty_write("\r\n");
    return count > 0;
}

Step file_names() {
    if (!read_name(18, "Name of Source file (drive optional): ", 38, state.source_name)) {
        return Step::kAnother;
    }
    if (!read_name(19, "Name of target file: ", 20, state.target_name)) return Step::kAnother;
    // Both names are typed before either is checked, and up to the open below an exit has no
    // handle to close.
    if (!source_found(state.source_name.text)) {
        clear_row(20);
        write_at(20, 19, kNoSource);
        return Step::kAnother;
    }
    if (target_taken(state.target_name.text)) {
        write_at(20, 19, kTargetExists);
        return Step::kAnother;
    }
    state.source_handle = dos::open(state.source_name.text, dos::kReadOnlyAccess);
    if (state.source_handle < 0) {
        write_at(20, 19, kCannotOpen);
        return Step::kAnother;
    }
    // An existing file is never overwritten: the target is made new, and
    // stays marked unfinished until the converter has written all of it.
    state.target_handle = dos::create_new(state.target_name.text, 0);
    if (state.target_handle < 0) {
        // The source is already open by now, so this exit has to close it.
        dos::close(state.source_handle);
        write_at(20, 19, kCannotCreate);
        return Step::kAnother;
    }
    dos::mark_unfinished(state.target_handle);
    set_cursor(22, 0);
    tty_write("Converting . . . ");
    tty_write(state.source_name.text);
    tty_write(" . . . to . . . ");
    tty_write(state.target_name.text);
    // Filled by position, so the order must follow the members of ConvertOptions. Each converter
    // gets both answers, whether or not its own question was asked.
    const ConvertOptions options{state.tab_width, state.delete_dot_commands,
                                 state.target_name.text};
    const ConvertResult result =
        choice.conversion->converter(state.source_handle, state.target_handle, options);
    // The handles were passed to the converter and are not closed here; -1 keeps `state` from
    // naming them any longer.
    state.source_handle = state.target_handle = -1;
    state.delete_dot_commands = false;  // the answer holds for one conversion
    switch (result) {
        case ConvertResult::kWriteFailed:
            // The partial target is left for write_failure to delete, and that step ends the
            // program. After a failed read the file is deleted here instead and the user may go
            // on.
            return Step::kWriteFailure;
        case ConvertResult::kReadFailed:
            // What was converted before the failed read is not the document.
            dos::delete_file(state.target_name.text);
            write_at(20, 19, kCannotRead);
            break;
        case ConvertResult::kTargetFull:
            // The target is kept in this case, since the part that fitted has been converted.
            write_at(kNoticeRow, 0, kDocumentFull);
            break;
        case ConvertResult::kDone:
            break;
    }
    return Step::kAnother;
}

// The exit status when KONVA could not do its work (a target it could not
// write, a DOS too old to run on), so that a script can tell; a normal end
// is 0.
constexpr int kFailedExit = 1;

// Callers rely on this not returning: without that, an N in another() would only ask the question
// again.
[[noreturn]] void end_program(int status = 0) {
    dos::terminate(status);
}

// Any key but Y or N, in either case, repeats the question in the same place without a message.
Step another() {
    for (;;) {
        write_at(23, 30, "KONVA another?(Y/N)");
        set_cursor(23, 49);
        int key = read_key_echo();
        if (key == 0) read_key_no_echo();
        key = dos::ascii_upper(key);
        if (key == 'Y') return Step::kTop;
        if (key == 'N') end_program();
    }
}

[[noreturn]] void write_failure() {
    // Rows 21 and 22 are cleared together, which also removes the "Converting" line that
    // file_names writes on row 22.
    clear_cells(cell(21, 0), 2 * kColumns);
    write_at(21, 0, kCannotWrite);
    dos::delete_file(state.target_name.text);
    end_program(kFailedExit);
}

}  // namespace

void run_konva() {
    // The low byte of DOS's version word is the major version: 3.30 comes as 0x1E03, which gives
    // 3.
    if ((dos::get_version() & 0xFF) < 2) {
        dos::write_dollar_string(kOldDos);
        end_program(kFailedExit);
    }
    // The BIOS returns the attribute in the high byte and the character in the low one, so 0x0720
    // gives 0x07. It is read before the first clear, while the screen still shows the colours
    // KONVA was started with.
    screen_state.screen_attribute = static_cast<uint8_t>(dos::bios_read_char_attr(0) >> 8);
    compose_screen_text(kBanner, std::size(kBanner), texts.banner, sizeof texts.banner);
    compose_screen_text(kMenuOne, std::size(kMenuOne), texts.menu_one, sizeof texts.menu_one);
    clear_screen();
    screen_write(texts.banner, cell(0, 0), kCells);
    pause_seconds(1);
    // The menus' keys: Ctrl-Z stops KONVA for the shell, as in other terminal
    // programs (a typed line keeps it as a key).
    dos::set_ctrl_z_stops(true);
    Step step = Step::kTop;
    // There is no way out of this loop, as the noreturn declaration requires; the program ends
    // inside a step.
    for (;;) {
        switch (step) {
            case Step::kTop:
                step = top();
                break;
            case Step::kSourceQuestion:
                step = source_question();
                break;
            case Step::kTargetQuestion:
                step = target_question();
                break;
            case Step::kOption:
                step = option();
                break;
            case Step::kFileNames:
                step = file_names();
                break;
            case Step::kAnother:
                step = another();
                break;
            case Step::kWriteFailure:
                // Needs no break and sets no next step, because it does not return.
                write_failure();
        }
    }
}

}  // namespace konva
