// critical.cpp -- critical errors (24h) and the Ctrl-Break handler (23h).
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace {
CriticalHandler critical_handler = nullptr;
BreakHandler break_handler = nullptr;
}  // namespace
namespace detail {
CriticalAction raise_critical(const CriticalError&) {
    return CriticalAction::kFail;
}
}  // namespace detail
CriticalHandler get_critical_handler() {
    return critical_handler;
}
void set_critical_handler(CriticalHandler handler) {
    critical_handler = handler;
}
BreakHandler get_break_handler() {
    return break_handler;
}
void set_break_handler(BreakHandler handler) {
    break_handler = handler;
}
}  // namespace dos
