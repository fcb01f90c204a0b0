// paths.cpp -- DOS paths resolved to host paths.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos::detail {
int host_path(const char*, std::string&, bool) {
    return kPathNotFound;
}
std::string current_host_directory() {
    return "/";
}
}  // namespace dos::detail
