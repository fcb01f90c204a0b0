// stored_name.h -- the one rule that turns a name stored by the era's tools
// (a library member's name, the name inside a squeezed, crunched or CrLZH
// file) into a name a DOS file can have, so that one stored name gives one
// file name wherever it is extracted or expanded.
//
// CP/M names may hold characters DOS refuses ('+', '/', ...), carry file
// attributes in bit 7 of their characters, and be device names of DOS.  The
// rule: bit 7 of each character is cleared, small letters become capitals,
// each character DOS refuses in a name becomes '_' ('/' is an ordinary CP/M
// character and becomes '_' too), blanks that pad the name or the extension
// are dropped, the name is cut to 8 characters and the extension to 3, and a
// device name gets '_' after its name part (CON.CZD gives CON_.CZD).
//
// The names inside compressed files were written by squeezers on DOS too,
// which stored paths: there '\' and ':' separate directories and drives, and
// only the last part names the file.  What follows the extension there is no
// part of the name: the extension ends at a blank, '[' (a comment follows) or
// byte 0x01 (date stamps follow), and so does a name with no extension at '['
// or 0x01.
#pragma once

#include <cstddef>
#include <string_view>

namespace filecaddy::codecs {

// A DOS name of 8 + 1 + 3 characters and its NUL.
inline constexpr size_t kUsableNameBytes = 13;

enum class StoredIn {
    // The 11 bytes of a library directory entry: the name in 8, the
    // extension in 3, blank padded.
    kLibraryDirectory,
    // The name field of a squeezed, crunched or CrLZH file, without its NUL.
    kCompressedFile,
};

// Makes `stored` a usable DOS name in `out`.  False, with `out` empty, when
// nothing is left to name a file: an empty name or extension-only name, a
// name of dots alone, or (in a compressed file) a path that ends in a
// separator.
bool usable_name(std::string_view stored, StoredIn where, char out[kUsableNameBytes]);

}  // namespace filecaddy::codecs
