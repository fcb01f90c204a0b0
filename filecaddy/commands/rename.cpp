// rename.cpp -- the R command: rename files.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void rename_files(uint8_t) {}

}  // namespace filecaddy
