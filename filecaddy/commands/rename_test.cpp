// rename_test.cpp -- the new names of a rename by template.
#include "filecaddy/commands/rename.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

TEST(RenameByTemplate, NewNamesFromTheTargetAndTheOldName) {
    struct Case {
        const char* old_name;
        const char* typed;  // the target as typed, before expand_wildcard
        const char* new_name;
    } cases[] = {
        {"FOO.TXT", "*.BAK", "FOO.BAK"},
        {"FOO.TXT", "NEW.*", "NEW.TXT"},
        {"FOO.TXT", "??X*.*", "FOX.TXT"},
        {"FOO.TXT", "ABCDEFGH.*", "ABCDEFGH.TXT"},
        // A target without an extension keeps the old one.
        {"FOO.TXT", "NEW", "NEW.TXT"},
        {"FOO.TXT", "NEW.", "NEW.TXT"},
        {"FOO.TXT", "*.", "FOO.TXT"},
        // Unused target positions are '?' and take the old characters.
        {"FOO.TXT", "*.T", "FOO.TXT"},
        {"FOO.TXT", "*.??X", "FOO.TXX"},
        // Old names without an extension.
        {"README", "*.BAK", "README.BAK"},
        // The unused positions of NEW are '?': the old characters fill them.
        {"README", "NEW.*", "NEWDME"},
        {"README", "X*", "XEADME"},
        // Full 8.3 names on both sides.
        {"ABCDEFGH.IJK", "X*.*", "XBCDEFGH.IJK"},
        {"ABCDEFGH.IJK", "????????.??Z", "ABCDEFGH.IJZ"},
        {"ABCDEFGH.IJK", "12345678.123", "12345678.123"},
        {"A.B", "??????.*", "A.B"},
        // The field ends at the first position where both hold '?'.
        {"A.B", "???X", "A.B"},
        {"AB.C", "?X?Y", "AX.C"},
    };
    for (const Case& c : cases) {
        char target[13];
        std::strcpy(target, c.typed);
        expand_wildcard(target);
        char new_name[13];
        rename_by_template(c.old_name, target, new_name);
        EXPECT_STREQ(new_name, c.new_name) << c.old_name << " " << c.typed;
    }
}

}  // namespace
}  // namespace filecaddy
