// attributes.cpp -- the Y command: set file attributes.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void set_file_attributes(uint8_t) {}

}  // namespace filecaddy
