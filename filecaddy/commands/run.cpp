// run.cpp -- the E and I commands: run a program; and the invoke path
// that start-up takes from the host's PATH.
//
// I looks for the program in the current directory and then along the
// invoke path, trying .COM, .EXE and .BAT, and then the name itself when it
// is a host program; E runs the file at the pointer.  Batch files go
// through the command processor that COMSPEC names ("/c " and the batch
// file's name in front of the parameters); a host program (an executable
// ELF file or "#!" script) runs as itself, with the parameters as its
// arguments.  DOS holds at most 126 characters of a command tail: a longer
// one is refused, never cut, and a name that does not fit a DOS path is
// never cut into another one.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace filecaddy {
namespace {

constexpr int kProgramNameChars = 65;
constexpr size_t kMaxCommandTail = 126;
// A DOS path holds 64 characters after its drive.
constexpr size_t kMaxPathChars = 64;
// A candidate of the path search: a path element, a backslash, the name and
// an extension.  One that does not fit here is longer than any DOS path.
constexpr size_t kProgramBytes = 128;
// A typed line as the keyboard handle gives it (up to 128 characters, then
// carriage return and line feed), and the NUL.
constexpr size_t kParameterLineBytes = 131;
constexpr size_t kTailBytes = kParameterLineBytes + kProgramBytes + 8;
constexpr uint16_t kProgramFiles = 0x07;  // plain, read-only, hidden and system files
constexpr uint16_t kAnyEntry = 0x3F;

// The host's PATH as start-up reads it; a longer one loses its last
// directories.
constexpr size_t kHostPathBytes = 4096;

constexpr const char* kExtensions[] = {".COM", ".EXE", ".BAT"};

struct RunState {
    char name[kProgramBytes];
    char parameters[kParameterLineBytes];
    char command_processor[kProgramBytes];
    char tail[kTailBytes];
    dos::SearchRecord search_record;
    char host_path[kHostPathBytes];
};
RunState run_state;

enum class ProgramKind { kNone, kProgram, kBatch, kHost };

// What the extension of the name's last component makes of it.
ProgramKind kind_of(const char* name) {
    const char* last = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
    }
    const char* dot = std::strchr(last, '.');
    if (dot == nullptr) return ProgramKind::kNone;
    if (std::strcmp(dot, ".BAT") == 0) return ProgramKind::kBatch;
    if (std::strcmp(dot, ".COM") == 0 || std::strcmp(dot, ".EXE") == 0) {
        return ProgramKind::kProgram;
    }
    return ProgramKind::kNone;
}

// Whether a directory search finds `path` among entries of `mask`.
bool found_by_search(const char* path, uint16_t mask) {
    dos::set_search_record(&run_state.search_record);
    const bool found = dos::find_first(path, mask) == 0;
    dos::set_search_record(&directory.search_record);
    return found;
}

bool fits_dos_path(const char* path, size_t length) {
    const size_t drive = length >= 2 && path[1] == ':' ? 2 : 0;
    return length - drive <= kMaxPathChars;
}

// Tries `prefix` followed by the name (as typed when it has a dot, else with
// each extension in turn and then as a host program); on a hit the name
// becomes what was found.
bool found_with_prefix(const char* prefix, size_t prefix_length) {
    const char* name = run_state.name;
    const bool has_dot = std::strchr(name, '.') != nullptr;
    for (const char* extension : {kExtensions[0], kExtensions[1], kExtensions[2], ""}) {
        char candidate[kProgramBytes];
        const size_t length =
            format_to(candidate, sizeof candidate, "%.*s%s%s", static_cast<int>(prefix_length),
                      prefix, name, has_dot ? "" : extension);
        // A candidate longer than DOS holds is passed over, never cut.
        const bool host_only = !has_dot && *extension == '\0';
        if (fits_dos_path(candidate, length) && found_by_search(candidate, kProgramFiles) &&
            (!host_only || dos::is_host_program(candidate))) {
            std::memcpy(run_state.name, candidate, length + 1);
            return true;
        }
        if (has_dot) break;
    }
    return false;
}

// Looks for run_state.name in the current directory, then in each element
// of the invoke path (an empty element is the root of the current drive).
bool find_program() {
    if (found_with_prefix("", 0)) return true;
    const char* element = invoke_path();
    for (;;) {
        const char* end = std::strchr(element, ';');
        const size_t length =
            end != nullptr ? static_cast<size_t>(end - element) : std::strlen(element);
        char prefix[kProgramBytes];
        if (length + 2 <= sizeof prefix) {
            std::memcpy(prefix, element, length);
            size_t prefix_length = length;
            if (prefix_length == 0 || prefix[prefix_length - 1] != '\\') {
                prefix[prefix_length++] = '\\';
            }
            if (found_with_prefix(prefix, prefix_length)) return true;
        }
        if (end == nullptr) return false;
        element = end + 1;
    }
}

// The line typed after the question, with its carriage return and line
// feed taken off.
void read_parameters() {
    char* line = run_state.parameters;
    const int32_t got = dos::read(0, line, kParameterLineBytes - 1);
    size_t length = got > 0 ? static_cast<size_t>(got) : 0;
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    line[length] = '\0';
}

// Whether DOSEXEC names a DOS emulator, which runs a batch file itself
// when there is no command processor.
bool dos_emulator_set() {
    char command[8];
    return get_env_value("DOSEXEC", command, sizeof command) > 0 && command[0] != '\0';
}

void run_program(const char* program_name, const char* tail) {
    put_format("\n\n%.2s%s %s\n", directory.current_dir, program_name, tail);
    if (dos::exec(program_name, tail) < 0) {
        put_text("\n\nSorry, You Do Not Have Enough Memory.\n");
    } else {
        put_text("\n\nPress Any Key Returns To FILECADDY \n");
        read_key();
    }
    log_current_directory();
}

void execute_command(bool invoke) {
    char* name = run_state.name;
    if (invoke) {
        put_text("\nEnter Program Name: ");
        const int length = read_line(name, kProgramNameChars);
        if (length == 0) return;
        if (!fits_dos_path(name, static_cast<size_t>(length))) {
            show_alert("Program Name Longer Than DOS Holds (64 Characters). Program Not Run.");
            return;
        }
        if (!find_program()) {
            show_alert("Program Not Found!");
            return;
        }
    } else {
        std::memcpy(name, entry_at_pointer().name, sizeof entry_at_pointer().name);
    }
    ProgramKind kind = kind_of(name);
    if (kind == ProgramKind::kNone && dos::is_host_program(name)) kind = ProgramKind::kHost;
    if (kind == ProgramKind::kNone) {
        show_alert("Only '.BAT','.COM', And '.EXE' Files May Be Executed.");
        return;
    }
    if (!found_by_search(name, kAnyEntry)) {
        if (invoke) {
            show_alert("File Does Not Exist.");
        } else {
            diskette_changed();
        }
        return;
    }
    // Without an emulator nothing can run a DOS program: say so, rather than
    // let the failed start look like a shortage of memory.
    if (kind == ProgramKind::kProgram && !dos::is_host_program(name) && !dos_emulator_set()) {
        show_alert("DOS Programs Need DOSEXEC: See 'Running DOS programs' In The README.");
        return;
    }
    put_text("\nEnter Program Parameters: ");
    read_parameters();

    const char* program_name = name;
    size_t tail_length = 0;
    if (kind == ProgramKind::kBatch && get_env_value("COMSPEC", run_state.command_processor,
                                                     sizeof run_state.command_processor) > 0) {
        program_name = run_state.command_processor;
        tail_length = format_to(run_state.tail, sizeof run_state.tail, "/c %s %s", name,
                                run_state.parameters);
    } else if (kind == ProgramKind::kBatch && !dos_emulator_set()) {
        show_alert("Cannot Find 'COMMAND.COM'. Cannot Execute BATCH File.");
        return;
    } else {
        tail_length = format_to(run_state.tail, sizeof run_state.tail, "%s", run_state.parameters);
    }
    if (tail_length > kMaxCommandTail) {
        show_alert("Command Line Longer Than DOS Holds (126 Characters). Program Not Run.");
        return;
    }
    run_program(program_name, run_state.tail);
}

// Whether the invoke path's first `used` characters hold `element` as one
// of their ';'-separated elements.
bool invoke_path_holds(const char* element, size_t used) {
    const size_t length = std::strlen(element);
    for (size_t at = 0; at < used;) {
        const char* end = std::strchr(program.invoke_path + at, ';');
        const size_t element_length =
            end != nullptr ? static_cast<size_t>(end - (program.invoke_path + at)) : used - at;
        if (element_length == length &&
            std::memcmp(program.invoke_path + at, element, length) == 0) {
            return true;
        }
        at += element_length + 1;
    }
    return false;
}

void take_invoke_path_from_host() {
    char* path = program.invoke_path;
    path[0] = '\0';
    char* host = run_state.host_path;
    if (get_env_value("PATH", host, sizeof run_state.host_path) <= 0) return;
    // A PATH cut to fit loses its last directory, which may be cut too.
    if (std::strlen(host) == sizeof run_state.host_path - 1) {
        char* last = std::strrchr(host, ':');
        if (last == nullptr) return;
        *last = '\0';
    }
    size_t used = 0;
    for (char* element = host; element != nullptr;) {
        char* end = std::strchr(element, ':');
        if (end != nullptr) *end = '\0';
        // A relative directory depends on where one stands; the current
        // directory is searched first anyway.
        char dos_path[dos::kHostDosPathBytes];
        if (element[0] == '/' && dos::host_directory_dos_path(element, dos_path) &&
            !invoke_path_holds(dos_path, used)) {
            const size_t length = std::strlen(dos_path);
            const size_t separator = used > 0 ? 1 : 0;
            // Only whole directories: one that does not fit is left out.
            if (used + separator + length < kInvokePathBytes) {
                if (separator != 0) path[used++] = ';';
                std::memcpy(path + used, dos_path, length + 1);
                used += length;
            }
        }
        element = end != nullptr ? end + 1 : nullptr;
    }
}

}  // namespace

void drop_invoke_path() {
    program.invoke_path[0] = '\0';
    program.invoke_path_taken = false;
}

char* invoke_path() {
    if (!program.invoke_path_taken) {
        take_invoke_path_from_host();
        program.invoke_path_taken = true;
    }
    return program.invoke_path;
}

void execute_file(uint8_t) {
    execute_command(false);
}

void invoke_program(uint8_t) {
    execute_command(true);
}

}  // namespace filecaddy
