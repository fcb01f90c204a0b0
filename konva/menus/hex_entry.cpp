// hex_entry.cpp -- the digits of a byte, typed in hexadecimal.
#include "konva/menus/hex_entry.h"

#include "konva/screen/screen.h"
#include "platform/video.h"

namespace konva {

namespace {

constexpr int kEnter = 0x0D;
constexpr int kBackspace = 0x08;

// Shows why the key was refused and blanks out its echo, which started at
// `echo_start` (the cursor as it was before the key): two cells, so that a
// control key's two-character echo goes as well.  The cursor stays there.
void refuse_key(uint16_t echo_start) {
    write_at(22, 25, "Not legal hex format");
    pause_seconds(8);
    clear_cells(cell(22, 25), 80);
    dos::bios_set_cursor(0, static_cast<uint8_t>(echo_start >> 8),
                         static_cast<uint8_t>(echo_start & 0xFF));
    dos::bios_write_char(' ', 2, 0);
}

}  // namespace

int hex_digit_value(int key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (key >= 'A' && key <= 'F') return key - 'A' + 10;
    if (key >= 'a' && key <= 'f') return key - 'a' + 10;
    return -1;
}

HexStep HexByteState::take(int key, uint8_t& value) {
    if (key == kEnter || key == kBackspace) {
        high_digit = -1;
        return key == kEnter ? HexStep::kDone : HexStep::kRestart;
    }
    const int digit = hex_digit_value(key);
    if (digit < 0) {
        high_digit = -1;
        return HexStep::kIllegal;
    }
    if (high_digit < 0) {
        high_digit = digit;
        return HexStep::kPending;
    }
    value = static_cast<uint8_t>(16 * high_digit + digit);
    high_digit = -1;
    return HexStep::kByte;
}

HexRead read_hex_byte(uint8_t& value) {
    TypedKeys typed;
    HexByteState digits;
    for (;;) {
        const uint16_t echo_start = dos::bios_get_cursor(0);
        int key = read_key_echo();
        if (key == 0) {
            read_key_echo();  // the scan code of an extended key, refused as one key
            key = -1;
        }
        switch (digits.take(key, value)) {
            case HexStep::kPending:
                break;
            case HexStep::kByte:
                return HexRead::kByte;
            case HexStep::kDone:
                return HexRead::kDone;
            case HexStep::kRestart:
                return HexRead::kRestart;
            case HexStep::kIllegal:
                refuse_key(echo_start);
                break;
        }
    }
}

}  // namespace konva
