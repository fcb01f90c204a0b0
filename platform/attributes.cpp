// attributes.cpp -- DOS attributes kept on host files; link and identity tests.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
int get_attributes(const char*) {
    return detail::fail(kFileNotFound);
}
int set_attributes(const char*, uint8_t) {
    return detail::fail(kFileNotFound);
}
bool is_link(const char*) {
    return false;
}
bool same_file(const char*, const char*) {
    return false;
}
}  // namespace dos
