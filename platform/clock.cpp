// clock.cpp -- the time and date (2Ch, 2Ah): the host's local time, or with
// DOSCLOCK=fast a virtual clock that each reading moves on by one second,
// so that timed pauses take no real time; the clock of the layer's own timed
// waits, which follows the same setting; the sleep a program waiting on the
// clock takes between readings (2Fh AX=1680h); and, for tests, what the
// virtual clock has seen.
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace {

// How long a released time slice sleeps: a hundredth of a second, the
// clock's own step, so that a program waiting on it misses nothing.
constexpr long kTimeSliceNanoseconds = 10'000'000;

struct Clock {
    bool fast = false;
    time_t start = 0;      // the virtual clock's first reading
    int64_t readings = 0;  // seconds it has moved on since
    int64_t slices_released = 0;
};
Clock clock_state;

struct tm local_time(time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    return local;
}

}  // namespace

namespace detail::fs {
void init_clock() {
    const char* setting = std::getenv("DOSCLOCK");
    clock_state = Clock{};
    clock_state.fast = setting != nullptr && std::strcmp(setting, "fast") == 0;
    clock_state.start = ::time(nullptr);
}
}  // namespace detail::fs

Time get_time() {
    detail::run_wait_hook();
    if (clock_state.fast) {
        struct tm local = local_time(clock_state.start + clock_state.readings++);
        return Time{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                    static_cast<uint8_t>(local.tm_sec), 0};
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = local_time(now.tv_sec);
    return Time{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

Date get_date() {
    time_t now = clock_state.fast ? clock_state.start + clock_state.readings : ::time(nullptr);
    struct tm local = local_time(now);
    return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                static_cast<uint8_t>(local.tm_mday)};
}

namespace detail {
int64_t wait_clock_ms() {
    if (clock_state.fast) return (clock_state.readings++) * 1000;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
}  // namespace detail

VirtualClockCounts virtual_clock_counts() {
    return VirtualClockCounts{clock_state.readings, clock_state.slices_released};
}

void release_time_slice() {
    if (clock_state.fast) {
        ++clock_state.slices_released;
        return;
    }
    struct timespec slice {
        0, kTimeSliceNanoseconds
    };
    while (nanosleep(&slice, &slice) != 0 && errno == EINTR) {
    }
}

}  // namespace dos
