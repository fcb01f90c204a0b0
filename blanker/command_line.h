// command_line.h -- BLANKER's arguments: it takes none but --help and
// --version.
#pragma once

namespace blanker {

// Answers --help or --version, or refuses any other argument with the usage
// line: the exit status.  Called only when there are arguments.
int run_command_line(int argument_count, char** arguments);

}  // namespace blanker
