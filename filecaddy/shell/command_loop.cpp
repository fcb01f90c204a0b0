// command_loop.cpp -- start-up, the command loop with its two key tables
// and the critical-error restart.
#include "filecaddy/shell/command_loop.h"

#include <cstring>
#include <new>

#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "filecaddy/shell/library_mode.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

struct KeyCommand {
    uint8_t key;
    Command run;
};

// Commands on the list; offered only while it holds an entry.
constexpr KeyCommand kListCommands[] = {
    {'A', retag_processed},
    {'B', step_pointer},
    {'D', delete_command},
    {'F', find_file},
    {'G', find_file_again},
    {'H', hunt_file},
    {'T', tag_by_wildcard},
    {'U', tag_by_wildcard},
    {'+', tag_by_wildcard},
    {'-', tag_by_wildcard},
    {'V', view_file},
    {'W', view_file},
    {'Z', log_to_pointer_directory},
    {'/', sort_list},
    {'\\', list_tagged_names},
    {' ', step_pointer},
    {kCarriageReturn, step_pointer},
};

// Commands on files that a directory at the pointer does not take in
// SINGLE-FILE mode.
constexpr KeyCommand kFileCommands[] = {
    {'C', copy_files},      {'E', execute_file},   {'P', print_files},
    {'Q', squeeze_command}, {'R', rename_command}, {'Y', attribute_command},
};

// Library mode is a loop of its own, with its own keys.
void enter_library_mode(uint8_t) {
    program.library_mode = true;
    library_mode_shell();
    program.library_mode = false;
}

// Commands that need no list.
constexpr KeyCommand kProgramCommands[] = {
    {'I', invoke_program},    {'L', log_new_directory},  {'M', toggle_mode},
    {'?', show_help},         {'S', show_disk_space},    {'*', set_invoke_path},
    {'.', make_subdirectory}, {'=', enter_library_mode},
};

template <size_t N>
bool dispatch(const KeyCommand (&table)[N], uint8_t key) {
    for (const KeyCommand& command : table) {
        if (command.key == key) {
            command.run(key);
            return true;
        }
    }
    return false;
}

void run_key(uint8_t key) {
    if (file_table.count > 0 && !dispatch(kListCommands, key)) {
        bool directory_alone = settings.mode == 'S' && is_directory(entry_at_pointer());
        if (!directory_alone) dispatch(kFileCommands, key);
    }
    dispatch(kProgramCommands, key);
}

// The command line as DOS gives it: one text, split at blanks and tabs.
constexpr int kMaxArguments = 2;
constexpr size_t kArgumentBytes = 128;

struct CommandLine {
    char words[kMaxArguments][kArgumentBytes] = {};
    int count = 0;
};

void split_command_line(int argument_count, char** arguments, CommandLine& line) {
    for (int a = 1; a < argument_count && line.count < kMaxArguments; ++a) {
        const char* p = arguments[a];
        while (*p != '\0' && line.count < kMaxArguments) {
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p == '\0') break;
            char* word = line.words[line.count++];
            size_t length = 0;
            while (*p != '\0' && *p != ' ' && *p != '\t') {
                if (length + 1 < kArgumentBytes) word[length++] = *p;
                ++p;
            }
            word[length] = '\0';
        }
    }
}

void change_start_directory(char* path) {
    path[0] = dos::ascii_upper(path[0]);
    dos::change_directory(path);
    if (path[1] == ':' && path[0] >= 'A' && path[0] <= 'Z') dos::select_disk(path[0] - 'A');
}

void set_file_spec(char* pattern) {
    // expand_wildcard writes at most 13 bytes into its text.
    expand_wildcard(pattern);
    std::memcpy(directory.file_spec, pattern, kFileSpecBytes);
    directory.file_spec[kFileSpecBytes - 1] = '\0';
}

}  // namespace

void command_loop() {
    for (;;) {
        try {
            for (;;) {
                if (program.critical_error_pending) report_critical_error();
                show_entry_line();
                uint8_t key = read_command_key();
                if (key == 'X') dos::terminate(1);
                put_char(static_cast<char>(key));
                run_key(key);
            }
        } catch (const CriticalErrorRestart&) {
            // The command is abandoned; the message comes at the top.
        }
    }
}

namespace {

void start_up(int argument_count, char** arguments) {
    dos::startup();

    // The handlers come before the first DOS call that can fail critically
    // (the change of directory for argument 1), so that the program's own
    // message answers it rather than DOS's question.
    dos::set_break_handler(ignore_break);
    dos::set_critical_handler(critical_error_restart);

    CommandLine line;
    split_command_line(argument_count, arguments, line);
    if (line.count >= 1) {
        try {
            change_start_directory(line.words[0]);
        } catch (const CriticalErrorRestart&) {
            // The loop shows the message; the program starts where it is.
        }
    }
    if (line.count >= 2) {
        set_file_spec(line.words[1]);
    } else {
        std::strcpy(directory.file_spec, "*.*");
    }

    settings.sort_key = 'N';
    settings.sort_descending = false;
    settings.mode = 'S';
    drop_invoke_path();
    file_slots.printer_output = 0;
    program.library_mode = false;

    show_banner(BannerEnd::kContributionAndHelpKey);
    try {
        log_current_directory();
    } catch (const CriticalErrorRestart&) {
        // The loop shows the message.
    }
}

[[noreturn]] void not_enough_memory() {
    put_text("Not Enough Memory\n");
    dos::terminate(2);
}

}  // namespace

void run_filecaddy(int argument_count, char** arguments) {
    // The fixed areas come first, before anything is shown.
    if (!allocate_work_area()) not_enough_memory();
    // Memory the DOS layer needs and cannot get ends the program the same
    // orderly way rather than aborting it.
    try {
        start_up(argument_count, arguments);
        command_loop();
    } catch (const std::bad_alloc&) {
        not_enough_memory();
    }
}

}  // namespace filecaddy
