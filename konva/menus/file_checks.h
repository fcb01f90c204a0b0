// file_checks.h -- the checks both menus make on the two typed names before
// a file is opened.
#pragma once

namespace konva {

// Whether the source is there: a normal file found by DOS find-first.
bool source_found(const char* name);

// Whether the target name is taken by anything a search can find, hidden,
// system and directory entries included: none of them may be replaced by a
// new target, nor deleted when writing it fails.
bool target_taken(const char* name);

}  // namespace konva
