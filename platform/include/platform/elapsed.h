// elapsed.h -- spans of time read from the DOS clock, in hundredths of a
// second, for work that shows itself after a while.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace dos {

// Hundredths of a second since midnight.
inline uint32_t clock_hundredths() {
    const Time now = get_time();
    return ((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths;
}

// Hundredths of a second since `start`, a reading of clock_hundredths(); a
// span that passes midnight counts on from the day before.
inline uint32_t hundredths_since(uint32_t start) {
    constexpr uint32_t kDay = 24u * 60 * 60 * 100;
    const uint32_t now = clock_hundredths();
    return now >= start ? now - start : now + kDay - start;
}

}  // namespace dos
