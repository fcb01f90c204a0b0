// format.cpp -- the printf conventions the program's texts use, formatted
// into a fixed buffer (text that does not fit is cut).
#include <cstring>

#include "filecaddy/core/console.h"

namespace filecaddy {
namespace {

// Formats printf-style text into a buffer of fixed size. format_to collects its arguments and
// hands them to format_text, which walks the format, copies plain characters and parses each %
// item into a Conversion. Numbers go through put_number, which makes the digits; they and the
// texts then reach put_field, which adds sign and padding. Output takes each character and drops
// what does not fit, so the returned length is that of the cut text, not the full length snprintf
// would report.
struct Output {
    char* out;
    size_t size;
    size_t length = 0;

    void put(char c) {
        // Keeps the last byte free for the NUL. With size 0 nothing is stored at all.
        if (length + 1 < size) out[length++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i)
            put(c);
    }
};

struct Conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    // Negative means no precision was given, which differs from a precision of 0.
    int precision = -1;
};

// Puts `body` (of `length` characters) in its field; `sign` (0 or '-') goes
// before zero padding.
void put_field(Output& output, const Conversion& field, char sign, const char* body, int length) {
    int shown = length + (sign != 0 ? 1 : 0);
    int padding = field.width > shown ? field.width - shown : 0;
    // Blanks go before the sign and zeros after it: -42 in width 5 is "  -42" or, with the zero
    // flag, "-0042".
    if (!field.left && !field.zero) output.repeat(' ', padding);
    if (sign != 0) output.put(sign);
    if (!field.left && field.zero) output.repeat('0', padding);
    for (int i = 0; i < length; ++i)
        output.put(body[i]);
    if (field.left) output.repeat(' ', padding);
}

void put_number(Output& output, Conversion field, char sign, unsigned long long value,
                unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[24];
    int count = 0;
    // Digits come out lowest first and are turned round below. Zero yields none here; the minimum
    // of 1 then supplies its "0", while an explicit precision of 0 leaves it empty.
    while (value != 0) {
        reversed[count++] = digits[value % base];
        value /= base;
    }
    int minimum = field.precision >= 0 ? field.precision : 1;
    // As in printf, a precision turns zero padding off: -7 with "%5.3d" becomes " -007".
    if (field.precision >= 0) field.zero = false;
    char body[48];
    int length = 0;
    // At most 24 leading zeros plus the 20 digits a 64-bit decimal can have stay within the 48
    // bytes of body.
    for (int i = count; i < minimum && length < 24; ++i)
        body[length++] = '0';
    while (count > 0)
        body[length++] = reversed[--count];
    put_field(output, field, sign, body, length);
}

// Moves the caller's format pointer and argument list forward. Without a '*' or digits it returns
// 0, so "%.s" has precision 0.
int read_number(const char*& format, va_list& arguments) {
    if (*format == '*') {
        ++format;
        return va_arg(arguments, int);
    }
    int value = 0;
    while (*format >= '0' && *format <= '9')
        value = value * 10 + (*format++ - '0');
    return value;
}

}  // namespace

size_t format_text(char* out, size_t size, const char* format, va_list arguments) {
    Output output{out, size};
    va_list list;
    // va_list may be an array type, which a parameter turns into a pointer; the local copy can be
    // passed to read_number by reference.
    va_copy(list, arguments);
    while (*format != '\0') {
        if (*format != '%') {
            output.put(*format++);
            continue;
        }
        ++format;
        Conversion field;
        // A 0 counts as a flag only before the width starts: "%05d" is zero flag and width 5,
        // "%10d" is plain width 10. The flags '+', blank and '#' are skipped without effect.
        for (;; ++format) {
            if (*format == '-') {
                field.left = true;
            } else if (*format == '0') {
                field.zero = true;
            } else if (*format != '+' && *format != ' ' && *format != '#') {
                break;
            }
        }
        field.width = read_number(format, list);
        // Only a '*' argument can be negative; as in printf it means left alignment in the
        // positive width.
        if (field.width < 0) {
            field.left = true;
            field.width = -field.width;
        }
        if (*format == '.') {
            ++format;
            field.precision = read_number(format, list);
        }
        if (field.left) field.zero = false;
        int longs = 0;
        // An 'h' changes nothing, because a short argument arrives promoted to int.
        while (*format == 'l' || *format == 'h' || *format == 'z') {
            if (*format == 'l') ++longs;
            if (*format == 'z') longs = 2;
            ++format;
        }
        char conversion = *format;
        // A format that ends inside a conversion stops here, before the pointer would step past
        // its NUL.
        if (conversion == '\0') break;
        ++format;
        switch (conversion) {
            case 'd':
            case 'i': {
                long long value = longs >= 2   ? va_arg(list, long long)
                                  : longs == 1 ? va_arg(list, long)
                                               : va_arg(list, int);
                // Negated as unsigned, because the most negative long long has no positive
                // counterpart.
                unsigned long long magnitude = value < 0
                                                   ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
                put_number(output, field, value < 0 ? '-' : 0, magnitude, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                unsigned long long value = longs >= 2   ? va_arg(list, unsigned long long)
                                           : longs == 1 ? va_arg(list, unsigned long)
                                                        : va_arg(list, unsigned);
                put_number(output, field, 0, value, conversion == 'u' ? 10 : 16, conversion == 'X');
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(list, int));
                field.zero = false;
                put_field(output, field, 0, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(list, const char*);
                if (text == nullptr) text = "(null)";
                // With a precision, strnlen reads no further than that many characters, so the
                // text need not be NUL-ended.
                size_t length = field.precision >= 0
                                    ? strnlen(text, static_cast<size_t>(field.precision))
                                    : std::strlen(text);
                field.zero = false;
                put_field(output, field, 0, text, static_cast<int>(length));
                break;
            }
            default:
                // This makes "%%" print one percent sign; no argument is consumed.
                output.put(conversion);
                break;
        }
    }
    va_end(list);
    if (size > 0) out[output.length] = '\0';
    return output.length;
}

size_t format_to(char* out, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    size_t length = format_text(out, size, format, arguments);
    va_end(arguments);
    return length;
}

}  // namespace filecaddy
