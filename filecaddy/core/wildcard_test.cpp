// Wildcards as typed, their pattern form, and names matched against it.
#include <gtest/gtest.h>

#include <cstring>

#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

// Checks the two halves of wildcard handling with tables of cases: expand_wildcard turns typed
// text into a pattern, and match_wildcard tests a name against such a pattern. The match cases
// give their patterns already expanded, so a fault in one function does not hide in the other.
struct ExpandCase {
    const char* typed;
    const char* pattern;
};

TEST(ExpandWildcard, RewritesTypedTextIntoThePatternForm) {
    const ExpandCase cases[] = {
        {"*.*", "????????.???"},
        {"A*", "A???????"},
        {"*.C", "????????.C"},
        {"B:REPORT.TXT", "REPORT.TXT"},
        {"*", "????????"},
        {"ABC", "ABC"},
        {"ABC.*", "ABC.???"},
        {"AB*.T*", "AB??????.T??"},
        {"?X.?", "?X.?"},
        {"README.", "README"},
        {"LONGNAMES.TEXT", "LONGNAME.TEX"},   // cut to the name fields
        {"B:\\WORK\\*.TXT", "????????.TXT"},  // the directory part is dropped
        {"A:", ""},
        {"*x.c", "????????.C"},  // '*' fills the field; what follows is lost
    };
    for (const ExpandCase& c : cases) {
        // Wider than the 13 bytes a pattern can need, because the typed text comes first: the case
        // with a directory takes 14 bytes with its NUL.
        char text[32];
        std::strcpy(text, c.typed);
        expand_wildcard(text);
        // The rewrite is done in place, so the failure message takes the typed text from the case.
        EXPECT_STREQ(text, c.pattern) << "typed " << c.typed;
    }
}

struct MatchCase {
    const char* name;
    const char* pattern;
    int matches;
};

TEST(MatchWildcard, MatchesNamesAgainstPatterns) {
    const MatchCase cases[] = {
        {"ABC", "????????", 1},
        {"ABC.D", "????????", 0},
        {"ABC", "ABC", 1},
        {"ABCD", "ABC", 0},
        {"AB", "ABC", 0},
        {"ABC", "ABC.???", 1},
        {"ABC.D", "ABC.???", 1},
        {"ABC.DEF", "ABC.???", 1},
        {"ABD.DEF", "ABC.???", 0},
        {".", "????????.???", 1},
        {"..", "????????.???", 1},
        {".", "????????", 0},
        {"REPORT.TXT", "????????.TXT", 1},
        {"REPORT.TX", "????????.TXT", 0},
        {"REPORT", "????????.TXT", 0},
        {"A.TXT", "A???????.T??", 1},
        {"B.TXT", "A???????.T??", 0},
        {"A", "A?", 1},
        {"ABC", "A?", 0},
        {"X.C", "????????.C", 1},
        {"X.CC", "????????.C", 0},
        {"LETTER.TXT", "LETTER.TXT", 1},
        {"LETTER.TXT", "LETTER.TXU", 0},
    };
    for (const MatchCase& c : cases) {
        // ".." matches only through the shortcut for the full pattern; in the general loop its
        // second dot would find no dot left.
        EXPECT_EQ(match_wildcard(c.name, c.pattern), c.matches)
            << c.name << " against " << c.pattern;
    }
}

}  // namespace
}  // namespace filecaddy
