// video.cpp -- the BIOS video services and the text-mode video memory.
#include "platform/video.h"

#include <cstdlib>
#include <cstring>

#include "platform/console_state.h"
#include "platform/internal.h"

namespace dos {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct VideoState {
    bool ready = false;
    uint8_t mode = 3;
    uint8_t colour_memory[kVideoMemoryBytes];
    uint8_t mono_memory[kVideoMemoryBytes];
    uint8_t row = 0;
    uint8_t column = 0;
    // The text of the last frame written (headless) or shown (terminal).
    uint8_t shown[kRows][kColumns];
    bool shown_valid = false;
};
VideoState video;

uint8_t* current_memory() {
    return video.mode == 7 ? video.mono_memory : video.colour_memory;
}

void show_screen();
void end_screen();

// DOSVIDEO: "mono" starts in mode 7; "attr=HH" gives the attribute of the
// blank screen the program starts on (hexadecimal).
void read_settings(uint8_t& attribute) {
    const char* value = std::getenv("DOSVIDEO");
    if (value == nullptr) return;
    char copy[64] = {};
    std::strncpy(copy, value, sizeof copy - 1);
    for (char* option = std::strtok(copy, ","); option != nullptr;
         option = std::strtok(nullptr, ",")) {
        if (std::strcmp(option, "mono") == 0) video.mode = 7;
        if (std::strncmp(option, "attr=", 5) == 0) {
            attribute = static_cast<uint8_t>(std::strtoul(option + 5, nullptr, 16));
        }
    }
}

void ensure_ready() {
    if (video.ready) return;
    video.ready = true;
    uint8_t attribute = 0x07;
    read_settings(attribute);
    for (int i = 0; i < kVideoMemoryBytes; i += 2) {
        video.colour_memory[i] = video.mono_memory[i] = ' ';
        video.colour_memory[i + 1] = video.mono_memory[i + 1] = attribute;
    }
    detail::set_wait_hook(show_screen);
    detail::add_exit_hook(end_screen);
}

// ---- the frame when standard output is not a terminal

// The text of a cell as a frame shows it: bytes that would break the lines
// of the frame are shown as blanks.
uint8_t frame_byte(uint8_t c) {
    return c == 0x00 || c == '\n' || c == '\r' || c == '\f' ? ' ' : c;
}

void take_text(uint8_t (&text)[kRows][kColumns]) {
    const uint8_t* memory = current_memory();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            text[r][c] = frame_byte(memory[2 * (r * kColumns + c)]);
        }
    }
}

void write_frame() {
    uint8_t text[kRows][kColumns];
    take_text(text);
    if (video.shown_valid && std::memcmp(text, video.shown, sizeof text) == 0) return;
    std::memcpy(video.shown, text, sizeof text);
    video.shown_valid = true;
    uint8_t out[kRows * (kColumns + 1) + 2];
    size_t used = 0;
    for (const auto& row : text) {
        int length = kColumns;
        while (length > 0 && row[length - 1] == ' ')
            --length;
        std::memcpy(out + used, row, static_cast<size_t>(length));
        used += static_cast<size_t>(length);
        out[used++] = '\n';
    }
    out[used++] = '\f';
    out[used++] = '\n';
    detail::console_write(out, used);
}

void show_screen() {
    if (!video.ready) return;
    write_frame();
}

void end_screen() {
    show_screen();
}

void scroll_up(uint8_t attribute) {
    uint8_t* memory = current_memory();
    std::memmove(memory, memory + 2 * kColumns, 2 * kColumns * (kRows - 1));
    for (int c = 0; c < kColumns; ++c) {
        memory[2 * ((kRows - 1) * kColumns + c)] = ' ';
        memory[2 * ((kRows - 1) * kColumns + c) + 1] = attribute;
    }
}

int cursor_offset() {
    return 2 * (video.row * kColumns + video.column);
}

bool cursor_on_screen() {
    return video.row < kRows && video.column < kColumns;
}

void write_cells(uint8_t character, const uint8_t* attribute, uint16_t count) {
    if (!cursor_on_screen()) return;
    uint8_t* memory = current_memory();
    for (int offset = cursor_offset(); count > 0 && offset < kVideoMemoryBytes; offset += 2) {
        memory[offset] = character;
        if (attribute != nullptr) memory[offset + 1] = *attribute;
        --count;
    }
}

}  // namespace

VideoMode bios_get_video_mode() {
    ensure_ready();
    return VideoMode{video.mode, kColumns, 0};
}

void bios_set_cursor(uint8_t, uint8_t row, uint8_t column) {
    ensure_ready();
    video.row = row;
    video.column = column;
}

uint16_t bios_get_cursor(uint8_t) {
    ensure_ready();
    return static_cast<uint16_t>(video.row << 8 | video.column);
}

uint16_t bios_read_char_attr(uint8_t) {
    ensure_ready();
    if (!cursor_on_screen()) return 0x0720;
    const uint8_t* cell = current_memory() + cursor_offset();
    return static_cast<uint16_t>(cell[1] << 8 | cell[0]);
}

void bios_write_char_attr(uint8_t character, uint8_t attribute, uint16_t count, uint8_t) {
    ensure_ready();
    write_cells(character, &attribute, count);
}

void bios_write_char(uint8_t character, uint16_t count, uint8_t) {
    ensure_ready();
    write_cells(character, nullptr, count);
}

void bios_teletype(uint8_t character, uint8_t) {
    ensure_ready();
    if (video.row >= kRows) video.row = kRows - 1;
    if (video.column >= kColumns) video.column = kColumns - 1;
    uint8_t* memory = current_memory();
    switch (character) {
        case 0x07:
            return;
        case '\b':
            if (video.column > 0) --video.column;
            return;
        case '\r':
            video.column = 0;
            return;
        case '\n':
            break;
        default:
            memory[cursor_offset()] = character;
            if (++video.column < kColumns) return;
            video.column = 0;
            break;
    }
    // A new line: at the bottom the screen moves up, and the new row takes
    // the attribute of the cell where the cursor stands.
    if (video.row + 1 < kRows) {
        ++video.row;
    } else {
        scroll_up(memory[cursor_offset() + 1]);
    }
}

uint8_t* video_memory(uint16_t segment) {
    ensure_ready();
    if (segment == kColourSegment) return video.colour_memory;
    if (segment == kMonoSegment) return video.mono_memory;
    return nullptr;
}

}  // namespace dos
