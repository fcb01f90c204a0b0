// blanker.cpp -- the batch echo modifier: the start-up screen, the question
// for a batch file, and the processing of one file.
//
// The edited text is written completely to a temporary file beside the
// batch file, which then takes the batch file's place in one step: a full
// disk or a failure half-way never costs the user the batch file, and the
// batch file keeps its host name, its links, its mode and its attributes.
#include "blanker/blanker.h"

#include "blanker/runtime.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace blanker {
namespace {

namespace rt = runtime;

constexpr char kTemporaryName[] = "ECHOTEMP.$$$";
// The line that makes echo print an empty line: ECHO, a blank and a NUL.
constexpr std::string_view kModifiedLine{"ECHO \0\r\n", 8};
constexpr std::string_view kPlainEchoLine{"ECHO\r\n"};
constexpr std::string_view kLineEnd{"\r\n"};

constexpr int kBoxLeft = 15;
constexpr int kBoxRight = 56;
constexpr int kErrorExit = 1;

const char* const kIntroduction[] = {
    "This program will process a batch file, modifying it to allow",
    "the 'echo' command to print a blank line on the screen.  All",
    "lines in the file will be displayed, and when a line is found",
    "which contains only the word 'echo', you will be asked if it",
    "should be modified to print a blank line.",
};

struct BlankerState {
    std::string typed_name;
    std::string file_name;
    std::string current_line;
    rt::InputFile batch;
    rt::OutputFile temporary;
};
BlankerState state;

void show_start_screen() {
    const std::string border(kBoxRight - kBoxLeft + 1, '=');
    const std::string side_row = "=" + std::string(kBoxRight - kBoxLeft - 1, ' ') + "=";
    rt::print_line();
    for (const std::string* row : {&border, &side_row}) {
        rt::tab_to(kBoxLeft);
        rt::print_line(*row);
    }
    rt::tab_to(kBoxLeft);
    rt::print("=  BLANKER(b) version 1.02");
    rt::tab_to(kBoxRight);
    rt::print_line("=");
    for (const std::string* row : {&side_row, &border}) {
        rt::tab_to(kBoxLeft);
        rt::print_line(*row);
    }
    rt::print_line();
    for (const char* line : kIntroduction) {
        rt::print("    ");
        rt::print_line(line);
    }
    rt::print_line();
}

// Whether the name opens for input (a device is no batch file).
bool exists(const std::string& name) {
    if (name.empty() || dos::is_device_name(name.c_str())) return false;
    int handle = dos::open(name.c_str(), dos::kReadOnlyAccess);
    if (handle < 0) return false;
    dos::close(handle);
    return true;
}

// Ends the program after an error: a blank line, the message, a non-zero
// exit status.
[[noreturn]] void end_with_error(const std::string& message) {
    rt::print_line();
    rt::print_line(message);
    dos::terminate(kErrorExit);
}

[[noreturn]] void end_unchanged(const std::string& what) {
    rt::close(state.batch);
    rt::abandon(state.temporary);
    end_with_error(what + " - " + state.file_name + " is unchanged");
}

// What went wrong, in words.
std::string describe(int error) {
    switch (error) {
        case rt::kDiskFull:
            return "Disk full";
        case dos::kAccessDenied:
            return "Access denied";
        case dos::kFileNotFound:
        case dos::kPathNotFound:
            return "File not found";
        case dos::kTooManyOpenFiles:
            return "Too many open files";
        default:
            return "Disk error";
    }
}

// Begins the new text beside the batch file, before any question is asked,
// so that a batch file that cannot be written is reported at once.  The
// temporary name is one no file has there: ECHOTEMP.$$$, or ECHOTEMP.$$1 to
// ECHOTEMP.$$9 when that one is taken.
void begin_new_text() {
    std::string temporary = kTemporaryName;
    int result = rt::begin_replacement(state.temporary, state.file_name.c_str(), kTemporaryName);
    for (char digit = '1'; result == -dos::kFileExists && digit <= '9'; ++digit) {
        temporary.back() = digit;
        result = rt::begin_replacement(state.temporary, state.file_name.c_str(), temporary.c_str());
    }
    if (result == -dos::kFileExists) {
        end_unchanged("ECHOTEMP.$$$ to ECHOTEMP.$$9 are all taken");
    }
    if (result < 0) end_unchanged(describe(-result) + " writing the batch file");
}

// Asks about one echo line; the answer Y or N.
char ask_modify() {
    rt::print_line();
    rt::print("====>  Modify to print blank line? [y,n]: ");
    while (true) {
        int key = dos::ascii_upper(rt::read_key());
        if (key == 'Y' || key == 'N') return static_cast<char>(key);
        rt::bell();
    }
}

void process_file() {
    if (int result = rt::open_input(state.batch, state.file_name.c_str()); result < 0) {
        end_unchanged(describe(-result) + " reading the batch file");
    }
    begin_new_text();
    while (rt::read_line(state.batch, state.current_line)) {
        rt::print_line(state.current_line);
        bool written;
        if (!is_echo_line(state.current_line)) {
            written = rt::write(state.temporary, state.current_line) &&
                      rt::write(state.temporary, kLineEnd);
        } else {
            char answer = ask_modify();
            rt::print_line(std::string_view(&answer, 1));
            rt::print_line();
            written = rt::write(state.temporary, answer == 'Y' ? kModifiedLine : kPlainEchoLine);
        }
        if (!written) end_unchanged(describe(state.temporary.error) + " writing the new text");
    }
    if (state.batch.error != 0)
        end_unchanged(describe(state.batch.error) + " reading the batch file");
    rt::close(state.batch);
    rt::print_line();
    rt::print_line();
    if (!rt::finish(state.temporary)) {
        end_unchanged(describe(state.temporary.error) + " writing the new text");
    }
}

}  // namespace

bool is_echo_line(std::string_view line) {
    if (line.size() < 4 || line.size() > 8) return false;
    std::string folded(line);
    for (char& c : folded) {
        c = dos::ascii_upper(c);
    }
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    return folded == "ECHO";
}

void run() {
    show_start_screen();
    while (true) {
        rt::print("Enter the name of the batch file: ");
        state.typed_name = rt::read_line();
        if (state.typed_name.empty()) {
            // The old counting-loop pause was too short to notice; none here.
            rt::print_line("No filename - returning to DOS");
            dos::terminate(0);
        }
        state.file_name = state.typed_name;
        if (!exists(state.file_name)) {
            state.file_name = state.typed_name + ".bat";
            if (!exists(state.file_name)) {
                rt::print_line("Sorry, I couldn't find " + state.typed_name + ".");
                rt::print_line();
                rt::print_line("Try again ( or just hit the ENTER key to quit ).");
                continue;
            }
        }
        process_file();
        rt::print_line();
        rt::print_line("Finished processing.  Enter new filename or ENTER to quit...");
    }
}

}  // namespace blanker
