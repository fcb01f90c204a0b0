// console_state.h -- how the console files (terminal.cpp, keyboard.cpp,
// console.cpp, devices.cpp, exec.cpp) reach each other.
#pragma once

#ifndef DOS_PLATFORM_INTERNAL
#error \
    "console_state.h belongs to the DOS services layer; program code includes platform/include/ only"
#endif

#include <cstddef>
#include <cstdint>

namespace dos::detail::console {

// ---- terminal.cpp

// Whether standard input / standard output is a terminal (decided by
// init_console; false before it).
bool input_is_terminal();
bool output_is_terminal();
// Whether the terminal shows UTF-8 (LC_ALL, LC_CTYPE, LANG).
bool output_is_utf8();

// Stops the program for the shell (SIGTSTP's default) with the terminal in
// its own modes and the stop hook run first; on going on, raw mode again.
void stop_program();
// Whether a program without a screen of its own has gone on after a stop
// since this was last asked.
bool take_line_to_show_again();

// ---- devices.cpp

// Reads DOSPRN again (and closes the printer of before).
void init_printer();

// ---- console.cpp

// Writes what console_write has buffered.  Uses only write(2), so that a
// signal handler may call it.
void flush_output();
// After a stop: the line the program was on, written again from the start
// of the row the cursor is on (below what the shell wrote meanwhile).
void show_line_again();

// ---- keyboard.cpp

// One key as the BIOS gives it: the character (0 for an extended key) and the
// scan code.
struct Key {
    uint8_t character;
    uint8_t scan;
};

// Reads the terminfo key strings (when standard input is a terminal) and
// forgets every key read before.
void init_keyboard();
// Waits for a key (running the wait hook first).  At the end of the input the
// program ends with status 3.
Key wait_key();
// The next key without waiting and without taking it; false when none waits.
bool peek_key(Key& key);
// The next key without waiting, taken; false when none waits.
bool poll_key(Key& key);

// The scan code that the US keyboard gives an ASCII character (0 when none).
uint8_t scan_code_of(uint8_t character);

}  // namespace dos::detail::console
