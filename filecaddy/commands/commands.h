// commands.h -- every command of the two key tables.  The command loop calls
// a command with the key that chose it (upper-cased), so that one command
// can serve several keys.  Each prints its own dialogue and returns to the
// command loop; a critical error may cut any of them off at a DOS call.
#pragma once

#include <cstdint>

namespace filecaddy {

using Command = void (*)(uint8_t key);

void retag_processed(uint8_t key);           // A
void step_pointer(uint8_t key);              // B back; Space and CR forward
void copy_files(uint8_t key);                // C
void delete_command(uint8_t key);            // D (also removes a directory)
void execute_file(uint8_t key);              // E
void find_file(uint8_t key);                 // F
void find_file_again(uint8_t key);           // G
void hunt_file(uint8_t key);                 // H
void invoke_program(uint8_t key);            // I
void log_new_directory(uint8_t key);         // L
void toggle_mode(uint8_t key);               // M
void print_files(uint8_t key);               // P
void squeeze_command(uint8_t key);           // Q
void rename_command(uint8_t key);            // R
void show_disk_space(uint8_t key);           // S
void tag_by_wildcard(uint8_t key);           // T, U, + and -
void view_file(uint8_t key);                 // V, and W with the WordStar filter
void attribute_command(uint8_t key);         // Y
void log_to_pointer_directory(uint8_t key);  // Z
void sort_list(uint8_t key);                 // /
void list_tagged_names(uint8_t key);         // backslash
void set_invoke_path(uint8_t key);           // *
void make_subdirectory(uint8_t key);         // .
void show_help(uint8_t key);                 // ?

// The invoke path of start-up, from the host's PATH: the DOS paths of those
// of its directories that lie on a mapped drive, in its order, each once,
// as many whole ones as the invoke path holds.  Taken the first time it is
// needed (after start-up dropped it), as looking each directory up costs a
// start that never runs a program more than anything else it does.
void drop_invoke_path();
char* invoke_path();

// The banner and what may follow it: at start-up the two contribution lines
// and the "? -- HELP" line, on Z the "? -- HELP" line alone, on the help
// pages (which list the key themselves) neither.
enum class BannerEnd { kContributionAndHelpKey, kHelpKey, kNothing };
void show_banner(BannerEnd end);

// L without what follows: asks for the drive or directory and changes to
// it.  true when DOS changed to it; library mode then reads its own list.
bool change_logged_directory();

}  // namespace filecaddy
