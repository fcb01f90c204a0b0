// command_line.h -- KONVA run from a shell: one conversion or one byte
// operation on host files, with no screen and no questions.
#pragma once

namespace konva {

// Exit statuses of the command-line front.
enum ExitStatus : int {
    kExitDone = 0,
    kExitRefused = 1,  // a refusal of the table or the files; nothing written
    kExitUsage = 2,
    kExitWriteFailed = 3,  // the target could not be written and is gone
};

// Whether the arguments ask for the front rather than the menus.
inline bool wants_command_line(int argument_count) {
    return argument_count > 1;
}

// Runs the front on the program's arguments and returns the exit status.
int run_command_line(int argument_count, char** arguments);

}  // namespace konva
