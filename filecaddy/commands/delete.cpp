// delete.cpp -- the D command: delete files and directories.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void delete_files(uint8_t) {}

}  // namespace filecaddy
