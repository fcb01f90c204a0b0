// command_loop.h -- FILECADDY's shell: start-up and the command loop with its
// two key tables.
#pragma once

namespace filecaddy {

// Start-up from the command line (drive and directory, name pattern), then
// the command loop.  Leaves the program only through DOS's end-program call
// (exit code 1 after X, 2 when the work area cannot be had).
[[noreturn]] void run_filecaddy(int argument_count, char** arguments);

// Shows the pointer line, reads a key and runs its command, for ever.
[[noreturn]] void command_loop();

}  // namespace filecaddy
