// exec.cpp -- running child programs.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
int exec(const char*, const char*) {
    return detail::fail(kFileNotFound);
}
int get_return_code() {
    return 0;
}
}  // namespace dos
