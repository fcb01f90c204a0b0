// rename.h -- the new name of a file renamed by a name template.
#pragma once

namespace filecaddy {

// The name `old_name` (NAME.EXT) takes under `target`, a pattern in the form
// expand_wildcard makes: each of its two fields (8 and 3 positions, '?' in
// the unused ones) is the target's characters, the old name's where the
// target holds '?', up to the first position where both hold '?'.  So
// *.BAK turns FOO.TXT into FOO.BAK and ??X*.* into FOX.TXT.  `new_name` has
// room for 13 bytes.
void rename_by_template(const char* old_name, const char* target, char* new_name);

}  // namespace filecaddy
