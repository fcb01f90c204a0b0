// line_record.h -- the DOS buffered-line-input record that KONVA keeps its
// typed file names and byte sequences in: the screen layer reads a line into
// it, the menus keep the names, a byte-sequence file is read over it.
#pragma once

#include <cstdint>

namespace konva {

// The capacity (the closing carriage return included), the count typed,
// then the characters.  After the input the carriage return is replaced by
// a NUL, so `text` is also a NUL-terminated text of at most capacity - 1
// characters.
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

}  // namespace konva
