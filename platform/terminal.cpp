// terminal.cpp -- raw mode for the terminal, and giving it back.
#include "platform/internal.h"

namespace dos::detail {
void init_console() {}
void restore_console() {}
void suspend_console() {}
void resume_console() {}
}  // namespace dos::detail
