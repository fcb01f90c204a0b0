// names.cpp -- DOS names: the 8.3 rules, the name a host name shows as
// itself or the parts of its alias, device names, 29h.
#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos::detail::fs {
namespace {

// Characters DOS takes in a name besides letters, digits and bytes of 0x80
// and above (0xFF, a blank in code page 437, is refused).
bool valid_name_byte(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    if (c >= 0x80) return c != 0xFF;
    // strchr also finds the terminating zero of its list, so the test against 0 keeps a NUL byte
    // from passing as valid.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Decodes UTF-8 into code page 437 bytes; false when a byte sequence is not
// UTF-8 or a character has no code page 437 byte.  Unmappable characters
// are left out of `out` (an alias takes what remains).
bool utf8_to_cp437(std::string_view text, std::string& out) {
    bool all = true;
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const Utf8Character decoded =
            decode_utf8(reinterpret_cast<const uint8_t*>(text.data()) + i, text.size() - i);
        // A malformed sequence is stepped over by the length the decoder reports, and the loop
        // goes on, so the readable characters after it still reach `out`.
        i += decoded.used;
        const int mapped = decoded.valid ? cp437_from_unicode(decoded.character) : -1;
        if (mapped < 0) {
            all = false;
            continue;
        }
        out.push_back(static_cast<char>(mapped));
    }
    return all;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    }
    return true;
}

// Up to `limit` valid characters of `text`, upper-cased, into `out`.
void alias_part(std::string_view text, size_t limit, char* out) {
    // Refused characters are dropped without counting towards `limit`: "Very Long Name" with a
    // limit of 8 gives VERYLONG, the blank costing nothing.
    size_t n = 0;
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (n == limit) break;
        if (valid_name_byte(c)) out[n++] = static_cast<char>(ascii_upper(c));
    }
    out[n] = 0;
}

}  // namespace

// Overlong parts are cut, not refused: "LongFileName.Text" becomes LONGFILE.TEX. An empty base or
// a second dot is refused. After a false return `out` may hold a partial name without its
// terminator, so it must not be read.
bool component_to_dos(std::string_view component, DosName out, bool wildcards) {
    size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    // Without the npos test, dot + 1 would wrap to 0 and a name with no dot would become its own
    // extension.
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    auto copy = [&](std::string_view part, size_t limit, size_t& n) {
        for (size_t i = 0; i < part.size(); ++i) {
            uint8_t c = static_cast<uint8_t>(part[i]);
            bool wild = wildcards && (c == '?' || c == '*');
            // Bytes beyond the limit are checked too, so a bad character refuses the name even
            // where the cut would have removed it.
            if (!wild && !valid_name_byte(c)) return false;
            if (i < limit) out[n++] = static_cast<char>(ascii_upper(c));
        }
        return true;
    };
    size_t n = 0;
    if (!copy(base, 8, n)) return false;
    // A trailing dot is dropped here: "name." gives NAME.
    if (!ext.empty()) {
        out[n++] = '.';
        if (!copy(ext, 3, n)) return false;
    }
    out[n] = 0;
    return true;
}

// The result is blank-padded and has no terminator. Case is left as it comes, so the name must
// already be upper-cased for fcb_matches to compare it. "*.LBR" becomes eight question marks and
// LBR.
void to_fcb(const char* dos_name, char fcb[11]) {
    std::memset(fcb, ' ', 11);
    // The split at the dot below would turn both of these directory names into eleven blanks.
    if (std::strcmp(dos_name, ".") == 0 || std::strcmp(dos_name, "..") == 0) {
        std::memcpy(fcb, dos_name, std::strlen(dos_name));
        return;
    }
    const char* p = dos_name;
    auto field = [&](char* into, int width) {
        int i = 0;
        // The scan runs on past `width` so that `p`, shared by both calls, ends on the dot or the
        // terminator.
        for (; *p != 0 && *p != '.'; ++p) {
            if (*p == '*') {
                while (i < width)
                    into[i++] = '?';
            } else if (i < width) {
                into[i++] = *p;
            }
        }
    };
    field(fcb, 8);
    if (*p == '.') {
        ++p;
        field(fcb + 8, 3);
    }
}

// A question mark also matches padding blanks, which is how eleven of them, from "*.*", match
// names that are short or have no extension.
bool fcb_matches(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string host_name_of(const char* dos_name) {
    std::string host;
    for (const char* p = dos_name; *p != 0; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c < 0x80) {
            host.push_back(static_cast<char>(c));
            continue;
        }
        // Code page 437 characters take at most three bytes in UTF-8.
        char utf8[3];
        host.append(utf8, cp437_glyph_utf8(c, utf8));
    }
    return host;
}

// The drive, the directories and one closing colon are stripped before the lookup, so
// "C:\WORK\NUL" and "prn:" are looked up as NUL and PRN. An extension stays part of the name.
// `device` may be null and is written only on success.
bool device_component(const char* path, std::string* device) {
    std::string_view text(path);
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        text.remove_prefix(2);
    }
    size_t slash = text.find_last_of("\\/");
    if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
    if (!text.empty() && text.back() == ':') text.remove_suffix(1);
    std::string name;
    for (char c : text)
        name.push_back(static_cast<char>(ascii_upper(static_cast<uint8_t>(c))));
    if (!is_device(name)) return false;
    if (device != nullptr) *device = name;
    return true;
}

// Nothing is cut or dropped here, unlike in component_to_dos: the host name must fit 8.3 whole,
// with only its case folded. `scratch` is used just for names that need decoding, and `cp437` then
// points into it.
bool natural_name(std::string_view host_name, DosName out, std::string& scratch) {
    std::string_view cp437 = host_name;
    if (!is_ascii(host_name)) {
        if (!utf8_to_cp437(host_name, scratch)) return false;
        cp437 = scratch;
    }
    size_t dot = cp437.find('.');
    size_t base = dot == std::string_view::npos ? cp437.size() : dot;
    size_t ext = dot == std::string_view::npos ? 0 : cp437.size() - dot - 1;
    // A second dot counts towards the extension here: "a.b.c" passes with an extension of length
    // 3, and is refused below because a dot is not a valid name byte.
    if (base < 1 || base > 8 || ext > 3) return false;
    // component_to_dos never yields a name ending in a dot, so such a name could not be looked up.
    if (dot != std::string_view::npos && ext == 0) return false;
    size_t n = 0;
    for (size_t i = 0; i < cp437.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(cp437[i]);
        if (i == dot) {
            out[n++] = '.';
            continue;
        }
        if (!valid_name_byte(c)) return false;
        out[n++] = static_cast<char>(ascii_upper(c));
    }
    out[n] = 0;
    // A host file called con or nul would be out of reach under that name,
    // which DOS gives its device in every directory: it gets an alias.
    return !is_device(std::string_view(out, n));
}

void alias_stem(std::string_view host_name, AliasStem& out, std::string& scratch) {
    // Left in place, the dot of ".profile" would split it into an empty base and the extension
    // PRO. Stripped, it gives the base PROFILE and no extension.
    while (!host_name.empty() && host_name.front() == '.')
        host_name.remove_prefix(1);
    std::string_view stem = host_name;
    if (!is_ascii(host_name)) {
        utf8_to_cp437(host_name, scratch);
        stem = scratch;
    }
    // The last dot splits the name, and alias_part drops earlier ones: "a.b.c" gives AB and C.
    size_t dot = stem.rfind('.');
    alias_part(stem.substr(0, dot), sizeof out.base - 1, out.base);
    if (dot == std::string_view::npos) {
        out.extension[0] = 0;
    } else {
        alias_part(stem.substr(dot + 1), sizeof out.extension - 1, out.extension);
    }
}

// The base gives way to the number: REPORT with 1 is REPORT~1, with 61 REPOR~61. An empty base is
// allowed and gives names like ~1.TXT.
void make_alias(const AliasStem& stem, uint32_t number, DosName out) {
    char tail[12];
    int tail_length = 0;
    // Digits come out lowest first and the tilde last, hence the reversal. The length test makes 0
    // yield one digit.
    for (uint32_t n = number; n != 0 || tail_length == 0; n /= 10)
        tail[tail_length++] = static_cast<char>('0' + n % 10);
    tail[tail_length++] = '~';
    std::reverse(tail, tail + tail_length);
    size_t room = tail_length < 8 ? 8 - static_cast<size_t>(tail_length) : 0;
    size_t base = std::min(std::strlen(stem.base), room);
    size_t n = 0;
    std::memcpy(out, stem.base, base);
    n += base;
    std::memcpy(out + n, tail, static_cast<size_t>(tail_length));
    n += static_cast<size_t>(tail_length);
    if (stem.extension[0] != 0) {
        out[n++] = '.';
        size_t ext = std::strlen(stem.extension);
        std::memcpy(out + n, stem.extension, ext);
        n += ext;
    }
    out[n] = 0;
}

}  // namespace dos::detail::fs

namespace dos {

bool is_device_name(const char* name) {
    return detail::fs::device_component(name, nullptr);
}

// Returns how many characters were consumed, leading blanks included: "  x*.c rest" gives 6. Drive
// 0 means none was named, 1 is A. Both fields are blank-padded without a terminator.
int parse_name(const char* text, ParsedName* out) {
    out->drive = 0;
    std::memset(out->name, ' ', sizeof out->name);
    std::memset(out->extension, ' ', sizeof out->extension);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        out->drive = static_cast<uint8_t>(ascii_upper(static_cast<uint8_t>(p[0])) - 'A' + 1);
        p += 2;
    }
    auto terminator = [](char ch) {
        uint8_t c = static_cast<uint8_t>(ch);
        // The unsigned copy keeps bytes of 0x80 and above from comparing as negative and ending
        // the name. The end of the string counts as a terminator through the first test.
        return c <= ' ' || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
    };
    auto field = [&](char* into, int width) {
        int i = 0;
        // Surplus characters are consumed but not stored, so "verylongname.text" fills VERYLONG
        // and TEX and counts all 17.
        for (; !terminator(*p); ++p) {
            if (*p == '*') {
                while (i < width)
                    into[i++] = '?';
            } else if (i < width) {
                into[i++] = static_cast<char>(ascii_upper(static_cast<uint8_t>(*p)));
            }
        }
    };
    field(out->name, 8);
    if (*p == '.') {
        ++p;
        field(out->extension, 3);
    }
    return static_cast<int>(p - text);
}

}  // namespace dos
