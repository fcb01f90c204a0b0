// blanker.cpp -- the batch echo modifier: the start-up screen, the question
// for a batch file, and the processing of one file.
//
// The edited text is first written completely to a temporary file; only then
// is the batch file replaced, so that a full disk, a file that cannot be
// created or a batch file on another drive never costs the user the batch
// file or its new text.
#include "blanker/blanker.h"

#include <cstring>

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

[[noreturn]] void end_unchanged(const std::string& what, const char* temporary) {
    rt::close(state.batch);
    if (state.temporary.handle >= 0) rt::close(state.temporary);
    if (temporary != nullptr) dos::delete_file(temporary);
    end_with_error(what + " - " + state.file_name + " is unchanged");
}

std::string describe(int error) {
    return error == rt::kDiskFull ? "Disk full" : "Error " + std::to_string(error);
}

// The drive (0 = A) and the directory part (with its drive and last
// backslash) of a DOS path.
int drive_of(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        return dos::ascii_upper(path[0]) - 'A';
    }
    return dos::current_disk();
}

std::string directory_of(const std::string& path) {
    size_t end = path.find_last_of("\\/");
    if (end != std::string::npos) return path.substr(0, end + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

// A temporary name in `directory` that is not the batch file itself.  In the
// current directory ECHOTEMP.$$$ is the name, and an old one is replaced;
// any other name is taken only when no file has it.
std::string temporary_name(const std::string& directory, bool may_replace) {
    std::string name = directory + kTemporaryName;
    if (!dos::same_file(name.c_str(), state.file_name.c_str()) && (may_replace || !exists(name))) {
        return name;
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        std::string other = directory + "ECHOTEMP.$$" + digit;
        if (!exists(other)) return other;
    }
    return std::string();
}

// Puts the completely written text of `temporary` under the batch file's
// name.  The batch file is deleted only once its new text lies in the same
// directory, ready to be renamed.
void replace_batch_file(const std::string& temporary) {
    const char* batch = state.file_name.c_str();
    std::string ready = temporary;
    if (drive_of(state.file_name) != dos::current_disk()) {
        // Rename cannot move a file to another drive: copy the text there
        // first, next to the batch file.
        ready = temporary_name(directory_of(state.file_name), false);
        int error =
            ready.empty() ? dos::kAccessDenied : rt::copy_file(temporary.c_str(), ready.c_str());
        if (error != 0) end_unchanged(describe(error) + " writing the new text", temporary.c_str());
        dos::delete_file(temporary.c_str());
    }
    if (dos::delete_file(batch) < 0) {
        end_unchanged("Cannot replace the batch file", ready.c_str());
    }
    if (dos::rename(ready.c_str(), batch) == 0) return;
    // The batch file is gone but its new text is whole: copy it into place.
    int error = rt::copy_file(ready.c_str(), batch);
    if (error != 0) {
        end_with_error(describe(error) + " - the new text of " + state.file_name + " is in " +
                       ready);
    }
    dos::delete_file(ready.c_str());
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
    if (rt::open_input(state.batch, state.file_name.c_str()) < 0) {
        end_with_error("Cannot open " + state.file_name);
    }
    std::string temporary = temporary_name(std::string(), true);
    if (temporary.empty() || rt::create_output(state.temporary, temporary.c_str()) < 0) {
        end_unchanged("Cannot create " + (temporary.empty() ? kTemporaryName : temporary), nullptr);
    }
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
        if (!written) {
            end_unchanged(describe(state.temporary.error) + " writing " + temporary,
                          temporary.c_str());
        }
    }
    if (state.batch.error != 0) {
        end_unchanged("Error " + std::to_string(state.batch.error) + " reading the batch file",
                      temporary.c_str());
    }
    rt::close(state.batch);
    if (!rt::close(state.temporary)) {
        end_unchanged(describe(state.temporary.error) + " writing " + temporary, temporary.c_str());
    }
    rt::print_line();
    rt::print_line();
    replace_batch_file(temporary);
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
