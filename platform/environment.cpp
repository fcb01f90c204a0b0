// environment.cpp -- the environment strings and the DOS version.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
uint16_t get_version() {
    return 3 | (30 << 8);
}
const std::vector<std::string>& environment() {
    static const std::vector<std::string> empty;
    return empty;
}
}  // namespace dos
