// directories.cpp -- make, remove and change directory; current directory.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
int make_directory(const char*) {
    return detail::fail(kPathNotFound);
}
int remove_directory(const char*) {
    return detail::fail(kPathNotFound);
}
int change_directory(const char*) {
    return detail::fail(kPathNotFound);
}
int get_current_directory(int, char* out) {
    out[0] = 0;
    return 0;
}
}  // namespace dos
