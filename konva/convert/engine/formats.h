// formats.h -- the document formats KONVA converts between, named by the
// keys that choose them.
#pragma once

namespace konva {

// The keys of the two format questions (folded to upper case).
enum class Format : char {
    kNone = 0,
    kWordStar = 'W',
    kAscii = 'A',
    kSidekick = 'S',
    kWs2000 = '2',
    kMultimate = 'M',
    kXywrite = 'X',
    kReduceSpaces = 'P',  // a source "format" only: needs no target
};

}  // namespace konva
