// hex_values.cpp -- the values typed on KONVA's command line: hex bytes,
// hex byte sequences and small decimal numbers.
#include <cstring>

#include "konva/front/front.h"
#include "platform/ascii.h"

namespace konva::front {
namespace {

// Both hex parsers rest on one digit lookup, which gives -1 for a character outside 0-9, A-F and
// a-f, and each parser answers malformed text with false. The byte and number parsers store their
// result only on success, while the sequence parser fills its record as it goes.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(dos::ascii_upper(static_cast<uint8_t>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parse_hex_sequence(const char* text, SequenceRecord& record) {
    record.clear();
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int high = hex_digit(p[0]);
        int low = high < 0 ? -1 : hex_digit(p[1]);
        // A lone last digit fails here, since its partner is the closing NUL: "41 0D" gives two
        // bytes, "4 1" is refused. A full record is an error only when another pair follows, so
        // trailing spaces still pass.
        if (low < 0 || record.length == kMaxSequenceLength) return false;
        record.text[record.length++] = static_cast<char>(high * 16 + low);
        p += 2;
    }
    return true;
}

bool parse_hex_byte(const char* text, uint8_t& value) {
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    size_t length = std::strlen(text);
    if (length == 0 || length > 2) return false;
    int result = 0;
    for (size_t i = 0; i < length; ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0) return false;
        result = result * 16 + digit;
    }
    value = static_cast<uint8_t>(result);
    return true;
}

bool parse_number(const char* text, int low, int high, int& value) {
    // At most three characters keep the result within 999, so the int cannot overflow.
    if (*text == '\0' || std::strlen(text) > 3) return false;
    int result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        result = result * 10 + (*p - '0');
    }
    if (result < low || result > high) return false;
    value = result;
    return true;
}

}  // namespace konva::front
