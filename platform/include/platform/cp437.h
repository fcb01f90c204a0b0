// cp437.h -- the characters of code page 437, the PC's character set, for
// programs that turn DOS text into the Unicode of today's files.
#pragma once

#include <cstdint>

namespace dos {

// The Unicode character that a byte from 0x80 up stands for in code page
// 437 (0xFF, the PC's non-breaking space, is U+00A0).  Bytes below 0x80
// are ASCII and stand for themselves.
char32_t cp437_character(uint8_t byte);

}  // namespace dos
