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

// The formats of the conversion table, in the order of its rows and columns.
inline constexpr Format kTableFormats[] = {Format::kWordStar, Format::kAscii,     Format::kSidekick,
                                           Format::kWs2000,   Format::kMultimate, Format::kXywrite};

// The name a format goes by ("WordStar 2000"); "" for kNone.
constexpr const char* format_name(Format format) {
    switch (format) {
        case Format::kWordStar:
            return "WordStar";
        case Format::kAscii:
            return "ASCII";
        case Format::kSidekick:
            return "Sidekick";
        case Format::kWs2000:
            return "WordStar 2000";
        case Format::kMultimate:
            return "Multimate";
        case Format::kXywrite:
            return "Xywrite";
        case Format::kReduceSpaces:
            return "reduce spaces";
        case Format::kNone:
            break;
    }
    return "";
}

}  // namespace konva
