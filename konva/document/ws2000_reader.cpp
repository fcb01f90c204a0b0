// ws2000_reader.cpp -- where the text of a WordStar 2000 source starts.
#include "konva/document/ws2000_reader.h"

namespace konva::document {

size_t ws2000_text_start(const uint8_t* head, size_t size) {
    // The header is codes and the line feeds between them; it ends with the
    // 'v' code, and a format line directly after that belongs to it.
    size_t at = 0;
    bool ended = false;
    while (at < size && !ended) {
        if (head[at] == 0x0A) {
            ++at;
            continue;
        }
        if (head[at] != ws2000::kCodeMark || at + 1 >= size) return 0;
        const uint8_t code = head[at + 1];
        if (code == ws2000::kCodeMark) {  // an empty code
            at += 2;
            continue;
        }
        size_t close = at + 2;
        while (close < size && head[close] != ws2000::kCodeMark)
            ++close;
        if (close >= size) return 0;
        ended = code == 'v';
        at = close + 1;
    }
    if (!ended) return 0;
    if (at + 1 < size && head[at] == ws2000::kCodeMark && head[at + 1] == ws2000::kFormatLine) {
        size_t close = at + 2;
        while (close < size && head[close] != ws2000::kCodeMark)
            ++close;
        if (close < size) at = close + 1;
    }
    return at;
}

}  // namespace konva::document
