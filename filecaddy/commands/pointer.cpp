// pointer.cpp -- the B command moves the file pointer one entry back, Space
// and Enter one entry forward; both go round at the ends of the list.
#include "filecaddy/commands/commands.h"
#include "filecaddy/core/file_table.h"

namespace filecaddy {

void step_pointer(uint8_t key) {
    if (key == 'B') {
        step_back();
    } else {
        step_forward();
    }
}

}  // namespace filecaddy
