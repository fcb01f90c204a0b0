// squeeze_command.cpp -- the Q command: squeeze, unsqueeze or reverse files.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void squeeze_command() {}

}  // namespace filecaddy
