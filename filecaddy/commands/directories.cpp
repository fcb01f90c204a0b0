// directories.cpp -- the L, Z, S, * and . commands: log to drives and directories, space on disk,
// the invoke path, make a directory.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void log_new_directory(uint8_t) {}

void log_to_pointer_directory(uint8_t) {}

void show_disk_space(uint8_t) {}

void set_invoke_path(uint8_t) {}

void make_subdirectory(uint8_t) {}

}  // namespace filecaddy
