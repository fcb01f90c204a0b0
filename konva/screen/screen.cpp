// screen.cpp -- KONVA's screen: cells stored straight into the video memory
// of the current mode, the BIOS for the cursor and running text, the DOS
// clock for pauses, and key reads that echo onto that screen.
#include "konva/screen/screen.h"

#include "platform/dos.h"
#include "platform/video.h"

namespace konva {

ScreenState screen_state;

namespace {

constexpr uint16_t kMemoryEnd = 2 * kCells;

// The segment is chosen anew on every call, from the mode of the moment.
uint8_t* video() {
    dos::VideoMode mode = dos::bios_get_video_mode();
    return dos::video_memory(mode.mode == 7 ? dos::kMonoSegment : dos::kColourSegment);
}

}  // namespace

void screen_write(const char* text, uint16_t start, int max_count) {
    uint8_t* memory = video();
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t position = start;
    int row_counter = 1;
    while (*p != 0 && max_count > 0) {
        if (*p == '\r') {
            position = 2u * kColumns * static_cast<uint32_t>(row_counter);
            ++row_counter;
            ++p;
            if (*p != 0) ++p;  // the line feed of the pair
        } else {
            if (position + 1 < kMemoryEnd) {
                memory[position] = *p;
                memory[position + 1] = screen_state.screen_attribute;
            }
            position += 2;
            ++p;
        }
        --max_count;
    }
}

void clear_cells(uint16_t start, int count) {
    uint8_t* memory = video();
    for (uint32_t position = start; count > 0 && position + 1 < kMemoryEnd; position += 2) {
        memory[position] = ' ';
        memory[position + 1] = screen_state.screen_attribute;
        --count;
    }
}

void clear_screen() {
    clear_cells(0, kCells);
}

void set_cursor(int row, int column) {
    dos::bios_set_cursor(0, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void tty_write(const char* text) {
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
        dos::bios_teletype(*p, 0);
    }
}

int seconds_elapsed(int start_second, int now_second) {
    return (now_second - start_second + 60) % 60;
}

void pause_seconds(int n) {
    int start = dos::get_time().second;
    while (seconds_elapsed(start, dos::get_time().second) <= n) {
        dos::release_time_slice();
    }
}

void write_at(int row, int column, const char* text) {
    screen_write(text, cell(row, column), kCells);
}

void clear_row(int row) {
    clear_cells(cell(row, 0), kColumns);
}

// ---- keys

namespace {

// After a 0 the next read gives the scan code of the extended key; it is
// never echoed.
bool scan_code_follows = false;

int read_key_quietly() {
    int key = dos::read_key_no_echo();
    bool was_scan_code = scan_code_follows;
    scan_code_follows = !was_scan_code && key == 0;
    return was_scan_code ? -1 - key : key;
}

// DOS echoes a control character as '^' and its letter.
void echo_character(uint8_t c) {
    if (c < 0x20 && c != '\r' && c != '\b' && c != 0x07) {
        dos::bios_teletype('^', 0);
        dos::bios_teletype(static_cast<uint8_t>(c + 0x40), 0);
    } else {
        dos::bios_teletype(c, 0);
    }
}

}  // namespace

int read_key_echo() {
    int key = read_key_quietly();
    if (key < 0) return -1 - key;  // a scan code
    if (key != 0) echo_character(static_cast<uint8_t>(key));
    return key;
}

int read_key_no_echo() {
    int key = read_key_quietly();
    return key < 0 ? -1 - key : key;
}

uint16_t bios_read_key() {
    scan_code_follows = false;
    return dos::bios_read_key();
}

void echo_at_cursor(uint8_t c) {
    dos::bios_write_char(c, 1, 0);
}

int line_input(uint8_t* record) {
    TypedKeys typed;
    int capacity = record[0];
    char* text = reinterpret_cast<char*>(record + 2);
    int count = 0;
    for (;;) {
        int key = read_key_no_echo();
        if (key == 0) {
            read_key_no_echo();  // an extended key edits nothing here
            continue;
        }
        if (key == '\r') {
            dos::bios_teletype('\r', 0);
            break;
        }
        if (key == '\b' || key == 0x7F || key == 0x1B) {
            // Backspace takes back one character, Esc the whole line.
            for (int erase = key == 0x1B ? count : (count > 0 ? 1 : 0); erase > 0; --erase) {
                bool control = static_cast<uint8_t>(text[count - 1]) < 0x20;
                --count;
                for (int i = 0; i < (control ? 2 : 1); ++i) {
                    dos::bios_teletype('\b', 0);
                    dos::bios_teletype(' ', 0);
                    dos::bios_teletype('\b', 0);
                }
            }
            continue;
        }
        if (key == '\n') continue;
        if (count + 1 >= capacity) {
            dos::bios_teletype(0x07, 0);  // full: only Enter fits
            continue;
        }
        text[count++] = static_cast<char>(key);
        echo_character(static_cast<uint8_t>(key));
    }
    record[1] = static_cast<uint8_t>(count);
    text[count] = '\0';  // in place of the carriage return
    return count;
}

}  // namespace konva
