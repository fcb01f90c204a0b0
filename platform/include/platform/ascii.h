// ascii.h -- ASCII letter case, as DOS folds names, paths and typed keys:
// only a-z and A-Z change.  Bytes of 0x80 and above (the letters of code
// page 437) and every other value stay as they are, so a key code such as -1
// or an extended key passes through unchanged.
#pragma once

#include <concepts>

namespace dos {

template <std::integral Char>
constexpr Char ascii_upper(Char c) {
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - ('a' - 'A')) : c;
}

template <std::integral Char>
constexpr Char ascii_lower(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

}  // namespace dos
