// library_mode.cpp -- the = command: library mode.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void library_mode_shell() {}

}  // namespace filecaddy
