// run.cpp -- the E and I commands: run a program.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void execute_file(uint8_t) {}

void invoke_program(uint8_t) {}

}  // namespace filecaddy
