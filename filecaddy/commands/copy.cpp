// copy.cpp -- the C command: copy files.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void copy_files() {}

}  // namespace filecaddy
