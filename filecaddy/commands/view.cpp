// view.cpp -- the V and W commands: view a file.
#include "filecaddy/commands/commands.h"

namespace filecaddy {

void view_file(bool wordstar) {
    (void)wordstar;
}

}  // namespace filecaddy
