// library_files.cpp -- the front's library actions over the library code
// of library mode.
#include "filecaddy/front/front.h"

namespace filecaddy::front {

int library_action(const Options&, const char* action, const char*, char**, int) {
    say("filecaddy: --lbr %s: not yet available\n", action);
    return kExitUsage;
}

}  // namespace filecaddy::front
