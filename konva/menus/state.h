// state.h -- KONVA's program-wide state: one instance, kept for the whole run.
#pragma once

#include <cstdint>

namespace konva {

// A DOS buffered-line-input record: the capacity (the closing carriage return
// included), the count typed, then the characters.  After the input the
// carriage return is replaced by a NUL, so `text` is also a NUL-terminated
// name of at most capacity - 1 characters.
template <int Capacity>
struct LineRecord {
    uint8_t capacity = Capacity;
    uint8_t length = 0;
    char text[Capacity + 1] = {};

    // The record as DOS function 0Ah takes it.
    uint8_t* dos_record() { return &capacity; }
    void clear() {
        capacity = Capacity;
        length = 0;
        for (char& c : text)
            c = '\0';
    }
};
static_assert(sizeof(LineRecord<63>) == 2 + 64);

using NameRecord = LineRecord<63>;

// The keys of the two format questions (folded to upper case).
enum class Format : char {
    kNone = 0,
    kWordStar = 'W',
    kAscii = 'A',
    kSidekick = 'S',
    kWs2000 = '2',
    kMultimate = 'M',
    kXywrite = 'X',
    kReduceSpaces = 'P',  // a source "format" only: needs no target
};

struct KonvaState {
    uint8_t screen_attribute = 0x07;   // the attribute under the cursor at start
    uint8_t tab_width = 5;             // 0 to 9, kept from one conversion to the next
    bool delete_dot_commands = false;  // read and cleared by wordstar_to_ascii
    NameRecord source_name;
    NameRecord target_name;
    int source_handle = -1;
    int target_handle = -1;
    Format source_format = Format::kNone;
    Format target_format = Format::kNone;
};

extern KonvaState state;

}  // namespace konva
