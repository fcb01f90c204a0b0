// screen_text.cpp -- multi-line screen texts from a table of lines.
#include "konva/screen/screen_text.h"

namespace konva {

size_t compose_screen_text(const TextLine* lines, size_t count, char* out, size_t capacity) {
    size_t used = 0;
    auto put = [&](char c) {
        // One byte stays free for the NUL. Characters that no longer fit are dropped, and the
        // returned length counts only those stored.
        if (used + 1 < capacity) out[used++] = c;
    };
    int row = 0;
    int column = 0;
    for (size_t i = 0; i < count; ++i) {
        // Rows only go forward: row 0 to row 2 gives two CR LF pairs, a smaller row none.
        for (; row < lines[i].row; ++row) {
            put('\r');
            put('\n');
            column = 0;
        }
        for (; column < lines[i].column; ++column)
            put(' ');
        for (const char* p = lines[i].text; *p != '\0'; ++p, ++column)
            put(*p);
    }
    out[used] = '\0';
    return used;
}

}  // namespace konva
