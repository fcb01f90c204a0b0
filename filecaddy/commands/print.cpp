// print.cpp -- the P command: print files.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void print_files() {}

}  // namespace filecaddy
