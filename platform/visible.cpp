// visible.cpp -- control characters of outside names in caret form.
#include "platform/visible.h"

#include <cstddef>

namespace dos {
namespace {

constexpr size_t kVisibleTexts = 4;
// A caret form takes at most twice the bytes it shows: a path and a name.
constexpr size_t kVisibleBytes = 2 * (4096 + 256) + 1;
struct VisibleTexts {
    char text[kVisibleTexts][kVisibleBytes];
    size_t next = 0;
};
VisibleTexts visible_texts;

}  // namespace

const char* visible(const char* text) {
    char* out = visible_texts.text[visible_texts.next];
    visible_texts.next = (visible_texts.next + 1) % kVisibleTexts;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < kVisibleBytes) out[n++] = c;
    };
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if (c < 0x20 || c == 0x7F) {
            put('^');
            put(static_cast<char>(c ^ 0x40));
        } else if (c == 0xC2 && p[1] >= 0x80 && p[1] < 0xA0) {
            // A C1 control written in UTF-8.
            ++p;
            put('M');
            put('-');
            put('^');
            put(static_cast<char>((*p - 0x80) ^ 0x40));
        } else {
            put(static_cast<char>(c));
        }
    }
    out[n] = '\0';
    return out;
}

}  // namespace dos
