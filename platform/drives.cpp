// drives.cpp -- the drive table: DOSDRIVE_* settings, current drive, free space.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
int last_error_code = 0;
void init_file_system() {}
int fail(int code) {
    last_error_code = code;
    return -code;
}
}  // namespace detail

int last_error() {
    return detail::last_error_code;
}
int current_disk() {
    return 2;
}
int select_disk(int) {
    return 26;
}
FreeSpace get_free_space(int) {
    return FreeSpace{0xFFFF, 0, 0, 0};
}
}  // namespace dos
