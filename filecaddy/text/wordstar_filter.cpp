// wordstar_filter.cpp -- tab expansion and the WordStar high-bit filter.
#include "filecaddy/text/wordstar_filter.h"

#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"

namespace filecaddy {

namespace {

void clear_bit_7(char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(bytes[i] & 0x7F);
}

// Copies the bytes of `source` (of `count` bytes) up to the first tab to
// `out`, bit 7 cleared under `wordstar`, and returns how many it copied.
// `out` is at or before `source` in the same buffer; a chunk is loaded whole
// before it is stored, so the copy never reads what it has written.
size_t copy_to_tab(const char* source, size_t count, char* out, bool wordstar) {
    const scan::Bytes16 mask = wordstar ? scan::Bytes16{} + 0x7F : scan::Bytes16{} - 1;
    size_t copied = 0;
    for (; count - copied >= 16; copied += 16) {
        const scan::Bytes16 bytes = scan::load_bytes16(source + copied);
        scan::store_bytes16(out + copied, bytes & mask);
        const int tab = scan::first_set_lane(bytes == '\t');
        if (tab < 16) return copied + tab;
    }
    for (; copied < count && source[copied] != '\t'; ++copied) {
        out[copied] = static_cast<char>(wordstar ? source[copied] & 0x7F : source[copied]);
    }
    return copied;
}

}  // namespace

size_t filter_line(char* line, size_t capacity, bool wordstar) {
    const size_t length = std::strlen(line);
    const char* first_tab = static_cast<const char*>(std::memchr(line, '\t', length));
    const size_t head = first_tab == nullptr ? length : static_cast<size_t>(first_tab - line);
    // Up to the first tab nothing moves.
    if (wordstar) clear_bit_7(line, head);
    if (head == length || capacity < length + 1) return length;

    // The rest is moved to the end of the buffer and written anew from the
    // tab on: one pass, and the output cannot overtake the input as long as
    // what is left still fits (which the tab test below keeps true).
    const size_t rest_length = length - head;
    const size_t source_start = capacity - (rest_length + 1);
    std::memmove(line + source_start, line + head, rest_length + 1);
    const char* source = line + source_start;
    size_t out = head;
    size_t k = 0;
    while (k < rest_length) {
        if (source[k] == '\t') {
            const size_t last_blank = (out + 8) / 8 * 8;
            const size_t after = rest_length - k - 1;
            const size_t end = last_blank + 1 + after + 1 <= capacity ? last_blank : out;
            while (out <= end)
                line[out++] = ' ';
            ++k;
            continue;
        }
        const size_t run = copy_to_tab(source + k, rest_length - k, line + out, wordstar);
        out += run;
        k += run;
    }
    line[out] = '\0';
    return out;
}

}  // namespace filecaddy
