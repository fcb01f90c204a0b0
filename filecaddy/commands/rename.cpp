// rename.cpp -- the R command: rename files.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void rename_files() {}

}  // namespace filecaddy
