// wordstar_filter.cpp -- tab expansion and the WordStar high-bit filter.
#include "filecaddy/commands/wordstar_filter.h"

#include <cstring>

namespace filecaddy {

size_t filter_line(char* line, size_t capacity, bool wordstar) {
    const size_t length = std::strlen(line);
    if (capacity < length + 1) return length;  // not a buffer that holds the line
    // The line is moved to the end of the buffer and written anew from its
    // start: one pass, and the output cannot overtake the input as long as
    // what is left still fits (which the tab test below keeps true).
    const size_t source_start = capacity - (length + 1);
    std::memmove(line + source_start, line, length + 1);
    const unsigned char* source = reinterpret_cast<unsigned char*>(line + source_start);
    size_t out = 0;
    for (size_t k = 0; k < length; ++k) {
        const unsigned char byte = source[k];
        if (byte == '\t') {
            const size_t last_blank = (out + 8) / 8 * 8;
            const size_t rest = length - k - 1;
            const size_t end = last_blank + 1 + rest + 1 <= capacity ? last_blank : out;
            while (out <= end)
                line[out++] = ' ';
        } else {
            line[out++] = static_cast<char>(wordstar ? byte & 0x7F : byte);
        }
    }
    line[out] = '\0';
    return out;
}

}  // namespace filecaddy
