// find.cpp -- the F, G and H commands: find a file in the list, find it again, hunt for it through
// the directory tree.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void find_file(uint8_t) {}

void find_file_again(uint8_t) {}

void hunt_file(uint8_t) {}

}  // namespace filecaddy
