// hex_entry.h -- typing bytes as pairs of hexadecimal digits.
//
// Two digits give the byte at once, without Enter; Enter ends the entry
// (a single digit typed before it is dropped); Backspace starts the whole
// entry again; any other key is refused and the byte starts again from its
// first digit.
#pragma once

#include <cstdint>

namespace konva {

enum class HexStep {
    kPending,  // a first digit is held; the byte needs its second
    kByte,     // the byte is complete
    kDone,     // Enter
    kRestart,  // Backspace
    kIllegal,  // not a hexadecimal digit, nor Enter or Backspace
};

// The value of a hexadecimal digit ('0' to '9', 'A' to 'F', 'a' to 'f'), or
// -1 for every other key.
int hex_digit_value(int key);

// The digits of one byte as they are typed.
struct HexByteState {
    int high_digit = -1;  // -1 until the first digit is typed

    // Takes one key; on kByte the byte is in `value`.  After anything but
    // kPending the state is ready for the next byte.
    HexStep take(int key, uint8_t& value);
};

enum class HexRead { kByte, kDone, kRestart };

// Reads the digits of one byte with echo at the cursor.  A refused key shows
// "Not legal hex format" for 8 seconds at row 22, column 25, is blanked out
// again, and the byte starts again from its first digit.
HexRead read_hex_byte(uint8_t& value);

}  // namespace konva
