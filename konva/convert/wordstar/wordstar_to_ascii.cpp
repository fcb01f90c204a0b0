// wordstar_to_ascii.cpp -- WordStar to plain ASCII: the formatting bit
// cleared, tabs expanded to columns of 8, soft hyphens made real, print
// controls dropped, dot-command lines optionally removed.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/converters.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "platform/byte_scan.h"

namespace konva {

namespace {

// What each byte is once bit 7 is cleared.  A control is stored when the
// table keeps it (a carriage return or a line feed) and dropped otherwise
// (print controls and the rest), without a branch on which it is.
enum class Kind : uint8_t { kText, kControl, kTab, kSoftHyphen, kDot };

struct KindTable {
    Kind kind[128];
    uint8_t kept[128];
    constexpr KindTable() : kind(), kept() {
        for (int b = 0; b < 128; ++b)
            kind[b] = b < 0x20 ? Kind::kControl : Kind::kText;
        kind[0x09] = Kind::kTab;
        kind[wordstar::kSoftHyphen] = Kind::kSoftHyphen;
        kind[wordstar::kDotCommand] = Kind::kDot;
        kept[0x0A] = 1;
        kept[0x0D] = 1;
    }
};
constexpr KindTable kKinds;

constexpr size_t kChunk = 4096;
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
            // Room for the most each byte can give, and for the sixteen
            // bytes a vector store may write past what it keeps.
            uint8_t* o = out.reserve(static_cast<size_t>(stop - in) * kMostPerByte + 16);
            while (in < stop) {
                if (skipping) {
                    while (in < stop && (*in & 0x7F) != '\n')
                        ++in;
                    if (in == stop) break;
                    ++in;
                    skipping = false;
                    continue;
                }
                // Text is stored sixteen bytes at a time with bit 7 cleared,
                // and kept up to the first byte below 0x20: only that byte
                // goes through the table.  Where a '.' could start a dot
                // command, the table looks at the first byte.
                if (!(delete_dots && (column == 0 || line_start))) {
                    while (stop - in >= 16) {
                        const scan::Bytes16 text = scan::load_bytes16(in) & 0x7F;
                        scan::store_bytes16(o, text);
                        const uint32_t stops = scan::lane_bits(text < 0x20);
                        if (stops != 0) {
                            const unsigned lanes = static_cast<unsigned>(std::countr_zero(stops));
                            in += lanes;
                            o += lanes;
                            column += lanes;
                            if (lanes != 0) line_start = false;
                            break;
                        }
                        in += 16;
                        o += 16;
                        column += 16;
                        line_start = false;
                    }
                    if (in == stop) break;
                }
                uint8_t b = *in++ & 0x7F;
                const Kind kind = kKinds.kind[b];
                if (kind == Kind::kControl) {
                    *o = b;
                    o += kKinds.kept[b];
                    const bool line_feed = b == '\n';
                    column = line_feed ? 0 : column;
                    line_start = line_start || line_feed;
                    continue;
                }
                switch (kind) {
                    case Kind::kDot:
                        if (delete_dots && (column == 0 || line_start)) {
                            skipping = true;
                            line_start = true;
                            break;
                        }
                        [[fallthrough]];
                    case Kind::kText:
                        *o++ = b;
                        line_start = false;
                        ++column;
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
                    case Kind::kControl:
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
