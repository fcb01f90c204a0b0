// console.cpp -- text out with the line feed rule, alerts, keys, typed lines
// and environment values, all through the DOS console functions.
#include "filecaddy/core/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"

namespace filecaddy {

ConsoleState console;

namespace {

void put_bytes(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        dos::direct_console_output(static_cast<uint8_t>(text[i]));
        if (text[i] == '\n') dos::direct_console_output('\r');
    }
}

}  // namespace

void put_text(const char* text) {
    put_bytes(text, std::strlen(text));
}

void put_char(char c) {
    put_bytes(&c, 1);
}

size_t format_text(char* out, size_t size, const char* format, va_list arguments) {
    const int wanted = std::vsnprintf(out, size, format, arguments);
    if (wanted < 0) {
        out[0] = '\0';
        return 0;
    }
    return std::min(static_cast<size_t>(wanted), size - 1);
}

size_t format_to(char* out, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const size_t length = format_text(out, size, format, arguments);
    va_end(arguments);
    return length;
}

void put_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    size_t length = format_text(console.text_buffer, kTextBufferBytes, format, arguments);
    va_end(arguments);
    put_bytes(console.text_buffer, length);
}

void show_alert(const char* message) {
    // Room for the blank lines and the bell is kept, so a message that is
    // too long loses its end, not the bell.
    constexpr size_t kFrameBytes = 5;
    char* buffer = console.alert_buffer;
    buffer[0] = '\n';
    buffer[1] = '\n';
    size_t length = 2 + format_to(buffer + 2, kAlertBufferBytes - kFrameBytes, "%s", message);
    buffer[length++] = static_cast<char>(kBell);
    buffer[length++] = '\n';
    buffer[length++] = '\n';
    buffer[length] = '\0';
    put_bytes(buffer, length);
}

void show_alert_format(const char* format, ...) {
    char message[kAlertBufferBytes];
    va_list arguments;
    va_start(arguments, format);
    format_text(message, sizeof message, format, arguments);
    va_end(arguments);
    show_alert(message);
}

uint8_t read_key() {
    int key = console.pending_key;
    console.pending_key = 0;
    if (key == 0) key = dos::read_key_raw();
    return static_cast<uint8_t>(dos::ascii_upper(key));
}

uint8_t read_command_key() {
    // Put back on every way out: a critical error may end the wait with an
    // exception.
    struct Stops {
        bool before = dos::set_ctrl_z_stops(true);
        ~Stops() { dos::set_ctrl_z_stops(before); }
    } stops;
    return read_key();
}

uint8_t poll_key() {
    int key = dos::direct_console_input();
    console.pending_key = key > 0 ? static_cast<uint8_t>(key) : 0;
    return console.pending_key;
}

char ask_yes_no() {
    uint8_t key = read_key();
    put_char(static_cast<char>(key));
    return key == 'Y' || key == 'N' ? static_cast<char>(key) : 0;
}

int read_line(char* buffer, int maximum) {
    int length = 0;
    for (;;) {
        uint8_t key = read_key();
        if (key == kCarriageReturn) break;
        if (key == kEscape) {
            buffer[0] = '\0';
            return 0;
        }
        if (key == 0) {
            // A function or cursor key: its second code is no part of a name.
            read_key();
            continue;
        }
        if (key == kBackspace) {
            if (length > 0) {
                --length;
                put_text("\b \b");
            }
            continue;
        }
        if (key == ' ' || length >= maximum) continue;
        put_char(static_cast<char>(key));
        buffer[length++] = static_cast<char>(key);
    }
    buffer[length] = '\0';
    return length;
}

int get_env_value(const char* name, char* destination, size_t size) {
    destination[0] = '\0';
    size_t name_length = std::strlen(name);
    // Every string is looked at: a host environment holds kilobytes before
    // the PATH or COMSPEC a user sets.
    for (const std::string& entry : dos::environment()) {
        // The whole variable name must match: PATH is not PATHEXT.
        if (entry.size() <= name_length || entry.compare(0, name_length, name) != 0 ||
            entry[name_length] != '=') {
            continue;
        }
        size_t value_length = entry.size() - name_length - 1;
        if (value_length >= size) value_length = size - 1;
        std::memcpy(destination, entry.data() + name_length + 1, value_length);
        destination[value_length] = '\0';
        return 1;
    }
    return -1;
}

}  // namespace filecaddy
