// console.cpp -- console output and the DOS console calls built on the keys.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
void console_write(const uint8_t*, size_t) {}
}  // namespace detail

int read_key_echo() {
    return 0;
}
void write_char(uint8_t) {}
int direct_console_input() {
    return -1;
}
void direct_console_output(uint8_t) {}
int read_key_raw() {
    return 0;
}
int read_key_no_echo() {
    return 0;
}
void write_dollar_string(const char*) {}
void buffered_input(uint8_t* record) {
    record[1] = 0;
}
bool key_waiting() {
    return false;
}
uint16_t bios_read_key() {
    return 0;
}
int bios_peek_key() {
    return -1;
}
}  // namespace dos
