// directories.cpp -- the L, Z, S, * and . commands: log to drives and directories, space on disk,
// the invoke path, make a directory.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void log_new_directory() {}

void log_to_pointer_directory() {}

void show_disk_space() {}

void set_invoke_path() {}

void make_subdirectory() {}

}  // namespace filecaddy
