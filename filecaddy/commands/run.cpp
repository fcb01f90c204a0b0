// run.cpp -- the E and I commands: run a program.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void execute_file() {}

void invoke_program() {}

}  // namespace filecaddy
