// squeezed_name.cpp -- forming squeezed names.
#include "filecaddy/codecs/squeeze/squeezed_name.h"

#include <cstring>

namespace filecaddy::squeeze {

char plan_squeeze_target(const char* name, char operation, char* squeezed) {
    std::strncpy(squeezed, name, kSqueezedNameBytes - 4);
    // strncpy adds no NUL when the name has 12 characters or more.
    squeezed[kSqueezedNameBytes - 4] = '\0';
    const char* dot = std::strchr(squeezed, '.');
    size_t extension = dot == nullptr ? 0 : std::strlen(dot + 1);
    if (dot == nullptr || extension < 2) {
        // No second extension character: it is appended.
        std::strcat(squeezed, dot == nullptr ? ".QQQ" : extension == 0 ? "QQQ" : "Q");
        return operation == 'U' ? 'U' : 'S';
    }
    char* second = squeezed + (dot - squeezed) + 2;
    if (*second == 'Q' && operation == 'S') return 0;
    // The extension has at least two characters here, so *second is not the NUL, which strchr
    // would also find.
    if (operation == 'R' && std::strchr("QZY", *second) != nullptr) return 'U';
    // Only 'U' gets here with a 'Q'; the name stays as it is.
    if (*second == 'Q') return 'U';
    *second = 'Q';
    return operation == 'U' ? 'U' : 'S';
}

}  // namespace filecaddy::squeeze
