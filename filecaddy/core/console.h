// console.h -- the teletype console: text out, alerts, single keys, typed
// lines and the environment.
//
// FILECADDY never positions the cursor; it writes lines and reads keys.
// Every line feed written goes out followed by a carriage return.  Keys are
// read without echo and letters come back upper-cased; the caller echoes a
// key when its dialogue shows it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace filecaddy {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kBell = 7;

// Formatted text is built here before it is written (printf conventions).
constexpr size_t kTextBufferBytes = 512;
// An alert is built in a buffer of its own; its message is at most 120
// characters.
constexpr size_t kAlertBufferBytes = 128;

struct ConsoleState {
    uint8_t pending_key = 0;  // set by poll_key, taken by read_key
    char text_buffer[kTextBufferBytes] = {};
    char alert_buffer[kAlertBufferBytes] = {};
};
extern ConsoleState console;

// Writes `text`; each line feed is followed by a carriage return.
void put_text(const char* text);
// Writes one character the same way (the echo of a key).
void put_char(char c);
// Formats as printf does into console.text_buffer and writes the result.
// Text that does not fit is cut.
void put_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A blank line, the message, the bell, a blank line.
void show_alert(const char* message);
// show_alert with a formatted message.
void show_alert_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats as printf does into `out` (of `size` bytes, at least 1); always
// NUL-ends it and cuts what does not fit.  Returns the length stored, not
// the length the whole text would have had.
size_t format_text(char* out, size_t size, const char* format, va_list arguments);
size_t format_to(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The pending key if there is one, otherwise waits for a key.  No echo, no
// Ctrl-C handling (Ctrl-C is the key 3); a to z come back as A to Z.  A
// function or cursor key comes as two keys, 0 and then its second code.
uint8_t read_key();
// read_key for the command key of the list: there Ctrl-Z typed on a terminal
// stops FILECADDY for the shell (its line shown again when it goes on);
// everywhere else it is the key 1Ah.
uint8_t read_command_key();
// The key waiting, without waiting (it becomes the pending key), or 0 when
// none is waiting (the pending key is then cleared).  Listings call it once
// per item and stop on ESC.
uint8_t poll_key();
// read_key, echo the key whatever it is; 'Y', 'N' or 0 for any other key.
char ask_yes_no();
// Reads a typed line of at most `maximum` (1 to 65) characters into `buffer`
// (at least maximum + 1 bytes), upper case, without blanks.  Carriage return
// ends it; ESC empties it and returns 0; backspace takes back the last
// character; a function or cursor key (0 and its second code) is refused.
// Returns the length.
int read_line(char* buffer, int maximum);

// Copies the value of the first environment string that begins with `name`
// and an equals sign (PATH is not PATHEXT) into `destination` (of `size`
// bytes; a longer value is cut).  1 when found; -1 and an empty destination
// when not.
int get_env_value(const char* name, char* destination, size_t size);

}  // namespace filecaddy
