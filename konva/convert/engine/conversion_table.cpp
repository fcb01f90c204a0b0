// conversion_table.cpp -- the conversion table: rows are the source, columns
// the target, in the order W A S 2 M X.
#include "konva/convert/engine/conversion_table.h"

#include <iterator>

#include "platform/ascii.h"

namespace konva {

namespace {

// Sizes both sides of the table. `index_of` uses one position for row and column, so a new format
// needs a row and a column at its place in kTableFormats.
constexpr int kFormats = static_cast<int>(std::size(kTableFormats));

// Neither this nor kNa has a converter, so a caller must check the kind before calling through the
// pointer.
constexpr Conversion kSame{PairKind::kSame, nullptr, PairQuestion::kNone};
constexpr Conversion kNa{PairKind::kNotAvailable, nullptr, PairQuestion::kNone};

// Short names that keep the table rows readable.
constexpr PairQuestion kDots = PairQuestion::kDotCommands;
constexpr PairQuestion kTabs = PairQuestion::kTabWidth;

constexpr Conversion run(Converter converter, PairQuestion question = PairQuestion::kNone) {
    return Conversion{PairKind::kConvert, converter, question};
}

// clang-format off
const Conversion kTable[kFormats][kFormats] = {
    //       to W                      to A                           to S                       to 2                     to M                        to X
    /* W */ {kSame,                    run(wordstar_to_ascii, kDots), run(wordstar_to_sidekick), run(wordstar_to_ws2000), run(wordstar_to_multimate), run(wordstar_to_xywrite, kTabs)},
    /* A */ {run(ascii_to_wordstar),   kSame,                         kNa,                       run(ascii_to_ws2000),    run(ascii_to_multimate),    run(ascii_to_xywrite)},
    /* S */ {kNa,                      kNa,                           kSame,                     kNa,                     kNa,                        kNa},
    /* 2 */ {run(ws2000_to_wordstar),  run(ws2000_to_ascii),          kNa,                       kSame,                   run(ws2000_to_multimate),   run(ws2000_to_xywrite)},
    /* M */ {kNa,                      kNa,                           kNa,                       kNa,                     kNa,                        kNa},
    /* X */ {run(xywrite_to_wordstar), run(xywrite_to_ascii),         kNa,                       kNa,                     kNa,                        kSame},
};
// clang-format on

const Conversion kReduceSpaces = run(reduce_spaces);

// The position in kTableFormats, or -1 for a format that is not in it.
int index_of(Format format) {
    for (int i = 0; i < kFormats; ++i) {
        if (kTableFormats[i] == format) return i;
    }
    return -1;
}

}  // namespace

// The value of a `Format` is the character of its key, so the upper-cased key is compared with it
// directly. A key that matches nothing gives kNone.
Format format_of_key(int key, bool as_source) {
    key = dos::ascii_upper(key);
    for (Format format : kTableFormats) {
        if (key == static_cast<char>(format)) return format;
    }
    // Reducing spaces can only be chosen as a source; asked for as a target, its key gives kNone.
    if (as_source && key == static_cast<char>(Format::kReduceSpaces)) return Format::kReduceSpaces;
    return Format::kNone;
}

// From A to W is row 1, column 0: ascii_to_wordstar. The reverse, row 0, column 1, also carries
// the dot-command question. The reference is to a constant that lasts as long as the program.
const Conversion& conversion_for(Format source, Format target) {
    int row = index_of(source);
    int column = index_of(target);
    // Must come before the lookup, since -1 would index outside the table. A format without a
    // place in it is reported as not available.
    if (row < 0 || column < 0) return kNa;
    return kTable[row][column];
}

// Held outside the table because it has no target format to select a column.
const Conversion& reduce_spaces_conversion() {
    return kReduceSpaces;
}

}  // namespace konva
