// clock.cpp -- time and date (2Ch, 2Ah).
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
Time get_time() {
    detail::run_wait_hook();
    return Time{0, 0, 0, 0};
}
Date get_date() {
    return Date{1980, 1, 1};
}
}  // namespace dos
