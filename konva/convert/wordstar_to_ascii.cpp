// wordstar_to_ascii.cpp -- WordStar to plain ASCII: the formatting bit
// cleared, tabs expanded to columns of 8, soft hyphens made real, print
// controls dropped, dot-command lines optionally removed.
#include <cstdint>
#include <cstring>

#include "konva/convert/converters.h"
#include "konva/convert/wordstar_codes.h"

namespace konva {

namespace {

enum class Kind : uint8_t { kText, kLineFeed, kReturn, kTab, kSoftHyphen, kDrop, kDot };

// What each byte is once bit 7 is cleared.
struct KindTable {
    Kind kind[128];
    constexpr KindTable() : kind() {
        for (int b = 0; b < 128; ++b)
            kind[b] = b < 0x20 ? Kind::kDrop : Kind::kText;
        kind[0x0A] = Kind::kLineFeed;
        kind[0x0D] = Kind::kReturn;
        kind[0x09] = Kind::kTab;
        kind[wordstar::kSoftHyphen] = Kind::kSoftHyphen;
        kind[wordstar::kDotCommand] = Kind::kDot;
    }
};
constexpr KindTable kKinds;

constexpr size_t kChunk = 4096;

// Copies bytes from `in` with bit 7 cleared while they are 0x20 or above;
// `in` is left at the first that is not.  Eight bytes at a time while no
// byte of the eight is below 0x20.
uint8_t* copy_text_run(const uint8_t*& in, const uint8_t* stop, uint8_t* o) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kBlanks = 0x2020202020202020ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    while (stop - in >= 8) {
        uint64_t word;
        std::memcpy(&word, in, 8);
        word &= kLow7;
        if (((word - kBlanks) & ~word & kHigh) != 0) break;  // a byte below 0x20
        std::memcpy(o, &word, 8);
        in += 8;
        o += 8;
    }
    while (in < stop && (*in & 0x7F) >= 0x20)
        *o++ = *in++ & 0x7F;
    return o;
}
constexpr size_t kMostPerByte = 8;  // a tab at a column of 8

class WordstarToAscii {
  public:
    void begin(const ConvertOptions& options, int, OutputSink&) {
        *this = WordstarToAscii{};
        delete_dots_ = options.delete_dot_commands;
    }

    void feed(const uint8_t* in, const uint8_t* end, OutputSink& out) {
        // The state is kept in locals while a stretch is converted: stores
        // through the output pointer could otherwise alias the members.
        unsigned column = column_;
        bool line_start = line_start_;
        bool skipping = skipping_dot_line_;
        const bool delete_dots = delete_dots_;
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(static_cast<size_t>(stop - in) * kMostPerByte);
            while (in < stop) {
                if (skipping) {
                    while (in < stop && (*in & 0x7F) != '\n')
                        ++in;
                    if (in == stop) break;
                    ++in;
                    skipping = false;
                    continue;
                }
                uint8_t b = *in++ & 0x7F;
                switch (kKinds.kind[b]) {
                    case Kind::kDot:
                        if (delete_dots && (column == 0 || line_start)) {
                            skipping = true;
                            line_start = true;
                            break;
                        }
                        [[fallthrough]];
                    case Kind::kText: {
                        // A '.' after the first character of a line is text,
                        // so the rest of the run needs no look at each byte.
                        *o++ = b;
                        line_start = false;
                        const uint8_t* run = in;
                        o = copy_text_run(in, stop, o);
                        column += 1 + static_cast<unsigned>(in - run);
                        break;
                    }
                    case Kind::kLineFeed:
                        *o++ = b;
                        line_start = true;
                        column = 0;
                        break;
                    case Kind::kReturn:
                        *o++ = b;
                        break;
                    case Kind::kSoftHyphen:
                        *o++ = '-';
                        break;
                    case Kind::kTab:
                        for (unsigned n = 8 - column % 8; n > 0; --n) {
                            *o++ = ' ';
                            ++column;
                        }
                        break;
                    case Kind::kDrop:
                        break;
                }
            }
            out.commit(o);
        }
        column_ = column;
        line_start_ = line_start;
        skipping_dot_line_ = skipping;
    }

  private:
    unsigned column_ = 0;      // characters since the last line feed
    bool line_start_ = false;  // nothing but tabs since the last line feed
    bool skipping_dot_line_ = false;
    bool delete_dots_ = false;
};

}  // namespace

ConvertResult wordstar_to_ascii(int source_handle, int target_handle,
                                const ConvertOptions& options) {
    return convert_by_rules<WordstarToAscii, EndOfSource::kShortRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

}  // namespace konva
