// console.cpp -- console output, and the DOS console calls built on the keys.
//
// Output to a terminal shows every byte as the PC shows it: control bytes
// other than BEL, BS, TAB, LF and CR and the bytes from 0x80 up appear as
// their code page 437 glyphs, so that nothing from a file can reach the
// terminal as a control sequence.  Output to a pipe or a file is left exact.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/code_page.h"
#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
namespace console {
namespace {

// Control bytes that a terminal handles as the PC does.
bool passes_through(uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == 7 || byte == 8 || byte == 9 || byte == 10 ||
           byte == 13;
}

constexpr size_t kOutputBytes = 8192;

// The bytes written to a terminal since its last line feed, as far as they
// fit: what a program without a screen of its own shows again after a stop.
constexpr size_t kLineBytes = 256;

struct OutputState {
    char buffer[kOutputBytes];
    size_t length = 0;
    uint8_t line[kLineBytes];
    size_t line_length = 0;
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

void show_line_again() {
    uint8_t line[kLineBytes];
    const size_t length = output.line_length;
    std::memcpy(line, output.line, length);
    // From the start of the row the cursor is on: a new one below the
    // shell's lines, or the program's own when the stop was not made.
    static const uint8_t kReturn = '\r';
    console_write(&kReturn, 1);
    console_write(line, length);
    flush_output();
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
        if (bytes[i] == '\n') {
            console::output.line_length = 0;
        } else if (console::output.line_length < console::kLineBytes) {
            console::output.line[console::output.line_length++] = bytes[i];
        }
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
