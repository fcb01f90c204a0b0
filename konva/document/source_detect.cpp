// source_detect.cpp -- recognising the source format.
#include "konva/document/source_detect.h"

#include <cstring>

#include "konva/convert/wordstar/wordstar_codes.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/document/events.h"
#include "konva/document/ws2000_reader.h"

namespace konva::document {

namespace {

bool is_upper(uint8_t b) {
    return b >= 'A' && b <= 'Z';
}

// An ASCII letter (bit 7 clear).
bool is_letter(uint8_t b) {
    return (b >= 'a' && b <= 'z') || is_upper(b);
}

// A guillemet, two capital letters, and the closing guillemet before the
// end of the line.
bool has_xywrite_command(const uint8_t* p, size_t size) {
    for (size_t i = 0; i + 3 < size; ++i) {
        if (p[i] != xywrite::kCommandOpen || !is_upper(p[i + 1]) || !is_upper(p[i + 2])) continue;
        for (size_t j = i + 3; j < size && p[j] != 0x0D && p[j] != 0x0A; ++j) {
            if (p[j] == xywrite::kCommandClose) return true;
            if (p[j] == xywrite::kCommandOpen) break;
        }
    }
    return false;
}

// Soft returns and print controls are WordStar's alone.  A letter with bit
// 7 set that ends a word (a plain letter before it; a blank, a soft space
// or a line end after it) is WordStar's mark.  In code page 437 those bytes
// are boxes, lines and Greek letters: a line of them ends a text's
// separator lines, and a symbol stands alone, so neither counts.
bool looks_like_wordstar(const uint8_t* p, size_t size) {
    size_t marked_words = 0;
    size_t controls = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = p[i];
        const uint8_t next = i + 1 < size ? p[i + 1] : 0;
        if (b == wordstar::kSoftReturn && (next & 0x7F) == 0x0A) return true;
        if (b < 0x20 && mode_of_control(b) >= 0) ++controls;
        const uint8_t c = b & 0x7F;
        const uint8_t before = i > 0 ? p[i - 1] : 0;
        if (b >= 0x80 && is_letter(c) && is_letter(before) &&
            (next == ' ' || next == wordstar::kSoftSpace || next == 0x0D)) {
            ++marked_words;
        }
    }
    return controls >= 2 || marked_words >= 3;
}

}  // namespace

Format detect_source(const uint8_t* head, size_t size) {
    if (size > 0 && head[0] == ws2000::kCodeMark && ws2000_text_start(head, size) > 0) {
        return Format::kWs2000;
    }
    if (has_xywrite_command(head, size)) return Format::kXywrite;
    if (looks_like_wordstar(head, size)) return Format::kWordStar;
    return Format::kAscii;
}

}  // namespace konva::document
