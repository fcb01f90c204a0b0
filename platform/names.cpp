// names.cpp -- DOS names: 8.3 rules, host name mapping and aliases, parse name.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
bool is_device_name(const char*) {
    return false;
}
int parse_name(const char*, ParsedName* out) {
    *out = ParsedName{};
    return 0;
}
}  // namespace dos
