// find.cpp -- the F, G and H commands: find a file in the list, find it again, hunt for it through
// the directory tree.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void find_file() {}

void find_file_again() {}

void hunt_file() {}

}  // namespace filecaddy
