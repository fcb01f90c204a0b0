// conversion_table.h -- which source/target pair runs which converter, and
// the one question a pair may ask before the file names.
#pragma once

#include "konva/convert/engine/converters.h"
#include "konva/convert/engine/formats.h"

namespace konva {

enum class PairKind { kSame, kNotAvailable, kConvert };

// The question asked between the format questions and the file names.
enum class PairQuestion { kNone, kDotCommands, kTabWidth };

struct Conversion {
    PairKind kind;
    Converter converter;
    PairQuestion question;
};

// The format of a key typed at a format question: letters folded to upper
// case by clearing bit 5, '2' as itself.  kNone for any other key.  P is a
// format only where `as_source` is set.
Format format_of_key(int key, bool as_source);

// The table entry of a source and a target format (neither kNone, the
// source not P).
const Conversion& conversion_for(Format source, Format target);

// What source P runs: reduce spaces, with no target format.
const Conversion& reduce_spaces_conversion();

}  // namespace konva
