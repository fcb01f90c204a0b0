// wildcard.cpp -- the pattern form of a typed wildcard and the match of a
// name against it.
//
// The pattern form is what DOS's name parser makes of a name: the name field
// and the extension field with '*' run out into '?', written back as
// NAME.EXT without the blank padding ("*.*" is "????????.???").
#include <cstring>

#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

constexpr const char* kEveryName = "????????.???";

// Skips the '?' characters at pattern[j].
size_t skip_any(const char* pattern, size_t j) {
    while (pattern[j] == '?')
        ++j;
    return j;
}

}  // namespace

void expand_wildcard(char* text) {
    // A directory part in front of the name is no part of a name pattern.
    const char* name = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    dos::ParsedName parsed;
    dos::parse_name(name, &parsed);
    char result[13];
    size_t length = 0;
    for (char c : parsed.name) {
        if (c != ' ') result[length++] = c;
    }
    if (parsed.extension[0] != ' ') {
        result[length++] = '.';
        for (char c : parsed.extension) {
            if (c != ' ') result[length++] = c;
        }
    }
    result[length] = '\0';
    std::memcpy(text, result, length + 1);
}

int match_wildcard(const char* name, const char* pattern) {
    if (std::strcmp(pattern, kEveryName) == 0) return 1;
    if (std::strlen(name) > std::strlen(pattern)) return 0;
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        if (name[i] == '.') {
            j = skip_any(pattern, j);
            if (pattern[j] != '.') return 0;
        } else if (name[i] == '\0') {
            j = skip_any(pattern, j);
            if (pattern[j] == '\0') return 1;
            if (pattern[j] != '.') return 0;
            return pattern[skip_any(pattern, j + 1)] == '\0' ? 1 : 0;
        } else if (pattern[j] != '?' && pattern[j] != name[i]) {
            return 0;
        }
        ++i;
        ++j;
    }
}

}  // namespace filecaddy
