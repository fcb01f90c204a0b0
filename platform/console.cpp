// console.cpp -- console output, and the DOS console calls built on the keys.
//
// Output to a terminal shows every byte as the PC shows it: control bytes
// other than BEL, BS, TAB, LF and CR and the bytes from 0x80 up appear as
// their code page 437 glyphs, so that nothing from a file can reach the
// terminal as a control sequence.  Output to a pipe or a file is left exact.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
namespace console {
namespace {

// The glyphs of code page 437.  0x00 shows as a blank and 0xFF as a
// non-breaking space, as on the PC's screen.
constexpr char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Control bytes that a terminal handles as the PC does.
bool passes_through(uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == 7 || byte == 8 || byte == 9 || byte == 10 ||
           byte == 13;
}

constexpr size_t kOutputBytes = 8192;

struct OutputState {
    char buffer[kOutputBytes];
    size_t length = 0;
};
OutputState output;

void put_bytes(const char* bytes, size_t count) {
    if (output.length + count > kOutputBytes) flush_output();
    std::memcpy(output.buffer + output.length, bytes, count);
    output.length += count;
}

void put_glyph(uint8_t byte) {
    if (!output_is_utf8()) {
        put_bytes("?", 1);
        return;
    }
    char utf8[3];
    put_bytes(utf8, cp437_glyph_utf8(byte, utf8));
}

// The second half of an extended key that a DOS call has given the 0 of.
struct DosKeyState {
    int pending_scan = -1;
};
DosKeyState dos_keys;

// A key for the DOS calls: an extended key is 0 now and its scan code on the
// next call.  `wait` false: -1 when no key is waiting.
int dos_key(bool wait) {
    if (dos_keys.pending_scan >= 0) {
        int scan = dos_keys.pending_scan;
        dos_keys.pending_scan = -1;
        return scan;
    }
    Key key{};
    if (wait) {
        key = wait_key();
    } else if (!poll_key(key)) {
        return -1;
    }
    if (key.character == 0) dos_keys.pending_scan = key.scan;
    return key.character;
}

}  // namespace

void flush_output() {
    size_t written = 0;
    while (written < output.length) {
        ssize_t n = ::write(STDOUT_FILENO, output.buffer + written, output.length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a reader that has gone: the text is lost, not the program
        written += static_cast<size_t>(n);
    }
    output.length = 0;
}

char32_t cp437_glyph(uint8_t byte) {
    return kCp437[byte];
}

size_t cp437_glyph_utf8(uint8_t byte, char out[3]) {
    char32_t c = kCp437[byte];
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

int cp437_from_unicode(char32_t character) {
    if (character < 0x80) return static_cast<int>(character);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (kCp437[byte] == character) return byte;
    }
    return -1;
}

}  // namespace console

void console_write(const uint8_t* bytes, size_t count) {
    if (!console::output_is_terminal()) {
        while (count > 0) {
            size_t chunk = count < console::kOutputBytes ? count : console::kOutputBytes;
            console::put_bytes(reinterpret_cast<const char*>(bytes), chunk);
            bytes += chunk;
            count -= chunk;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (console::passes_through(bytes[i])) {
            console::put_bytes(reinterpret_cast<const char*>(bytes + i), 1);
        } else {
            console::put_glyph(bytes[i]);
        }
    }
}

}  // namespace detail

int read_key_echo() {
    bool extended_half = detail::console::dos_keys.pending_scan >= 0;
    int key = detail::console::dos_key(true);
    if (key != 0 && !extended_half) write_char(static_cast<uint8_t>(key));
    return key;
}

void write_char(uint8_t c) {
    detail::console_write(&c, 1);
}

int direct_console_input() {
    return detail::console::dos_key(false);
}

void direct_console_output(uint8_t c) {
    detail::console_write(&c, 1);
}

int read_key_raw() {
    return detail::console::dos_key(true);
}

int read_key_no_echo() {
    return detail::console::dos_key(true);
}

void write_dollar_string(const char* text) {
    size_t length = 0;
    while (text[length] != '$' && text[length] != '\0')
        ++length;
    detail::console_write(reinterpret_cast<const uint8_t*>(text), length);
}

void buffered_input(uint8_t* record) {
    int capacity = record[0];
    uint8_t* text = record + 2;
    int count = 0;
    while (true) {
        int key = detail::console::dos_key(true);
        if (key == 0) {
            // Function and cursor keys have no part in a typed line.
            detail::console::dos_key(true);
            continue;
        }
        if (key == 13) break;
        if (key == 8 || key == 27) {
            // Backspace takes back one character; Esc the whole line.
            int erase = key == 8 ? (count > 0 ? 1 : 0) : count;
            for (int i = 0; i < erase; ++i) {
                static const uint8_t kRubOut[] = {8, ' ', 8};
                detail::console_write(kRubOut, sizeof kRubOut);
            }
            count -= erase;
            continue;
        }
        if (key == 10) continue;
        if (count + 1 >= capacity) {
            write_char(7);
            continue;
        }
        text[count++] = static_cast<uint8_t>(key);
        write_char(static_cast<uint8_t>(key));
    }
    if (capacity > 0) text[count] = 13;
    record[1] = static_cast<uint8_t>(count);
    write_char(13);
}

bool key_waiting() {
    if (detail::console::dos_keys.pending_scan >= 0) return true;
    detail::console::Key key{};
    return detail::console::peek_key(key);
}

uint16_t bios_read_key() {
    if (detail::console::dos_keys.pending_scan >= 0) {
        int scan = detail::console::dos_keys.pending_scan;
        detail::console::dos_keys.pending_scan = -1;
        return static_cast<uint16_t>(scan << 8);
    }
    detail::console::Key key = detail::console::wait_key();
    return static_cast<uint16_t>(key.scan << 8 | key.character);
}

int bios_peek_key() {
    if (detail::console::dos_keys.pending_scan >= 0) {
        return detail::console::dos_keys.pending_scan << 8;
    }
    detail::console::Key key{};
    if (!detail::console::peek_key(key)) return -1;
    return key.scan << 8 | key.character;
}

}  // namespace dos
