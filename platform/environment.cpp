// environment.cpp -- the environment strings in their stored order, and the
// DOS version the programs are told (30h; DOSVER=major.minor, else 3.30).
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

extern char** environ;

namespace dos {
namespace {

struct Environment {
    std::vector<std::string> strings;
    uint8_t major = 3;
    uint8_t minor = 30;
};
Environment environment_state;

// "2.11" -> 2 and 11; false when the text is not a version.
bool parse_version(const char* text, uint8_t& major, uint8_t& minor) {
    char* end = nullptr;
    long high = std::strtol(text, &end, 10);
    if (end == text || high < 1 || high > 255) return false;
    long low = 0;
    if (*end == '.') {
        const char* digits = end + 1;
        low = std::strtol(digits, &end, 10);
        if (end == digits || low < 0 || low > 99) return false;
    }
    if (*end != 0) return false;
    major = static_cast<uint8_t>(high);
    minor = static_cast<uint8_t>(low);
    return true;
}

}  // namespace

namespace detail::fs {
void init_environment() {
    environment_state = Environment{};
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        environment_state.strings.emplace_back(*entry);
    }
    if (const char* version = std::getenv("DOSVER")) {
        parse_version(version, environment_state.major, environment_state.minor);
    }
}
}  // namespace detail::fs

uint16_t get_version() {
    return static_cast<uint16_t>(environment_state.major | (environment_state.minor << 8));
}

const std::vector<std::string>& environment() {
    return environment_state.strings;
}

}  // namespace dos
