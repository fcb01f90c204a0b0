// wordstar_to_ascii.cpp -- WordStar to plain ASCII: the formatting bit
// cleared, tabs expanded to columns of 8, soft hyphens made real, print
// controls dropped, dot-command lines optionally removed.
#include <cstdint>

#include "konva/convert/converters.h"
#include "konva/state.h"

namespace konva {

namespace {

enum class Kind : uint8_t { kText, kLineFeed, kReturn, kTab, kSoftHyphen, kDrop, kDot };

// What each byte is once bit 7 is cleared.
struct KindTable {
    Kind kind[128];
    constexpr KindTable() : kind() {
        for (int b = 0; b < 128; ++b)
            kind[b] = b < 0x20 ? Kind::kDrop : Kind::kText;
        kind['\n'] = Kind::kLineFeed;
        kind['\r'] = Kind::kReturn;
        kind['\t'] = Kind::kTab;
        kind[0x1F] = Kind::kSoftHyphen;
        kind['.'] = Kind::kDot;
    }
};
constexpr KindTable kKinds;

constexpr size_t kChunk = 4096;
constexpr size_t kMostPerByte = 8;  // a tab at a column of 8

class WordstarToAscii final : public BlockConverter {
  public:
    WordstarToAscii() : BlockConverter(EndOfSource::kShortRead, true) {}

    void begin(OutputSink&) override {
        column_ = 0;
        line_start_ = false;
        skipping_dot_line_ = false;
        delete_dots_ = state.delete_dot_commands;
    }

    bool feed(const SourceBlock& block, OutputSink& out) override {
        const uint8_t* in = block.data;
        const uint8_t* end = block.data + block.size;
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(kChunk * kMostPerByte);
            for (; in < stop; ++in) {
                uint8_t b = *in & 0x7F;
                if (skipping_dot_line_) {
                    skipping_dot_line_ = b != '\n';
                    continue;
                }
                switch (kKinds.kind[b]) {
                    case Kind::kDot:
                        if (delete_dots_ && (column_ == 0 || line_start_)) {
                            skipping_dot_line_ = true;
                            line_start_ = true;
                            break;
                        }
                        [[fallthrough]];
                    case Kind::kText:
                        *o++ = b;
                        ++column_;
                        line_start_ = false;
                        break;
                    case Kind::kLineFeed:
                        *o++ = b;
                        line_start_ = true;
                        column_ = 0;
                        break;
                    case Kind::kReturn:
                        *o++ = b;
                        break;
                    case Kind::kSoftHyphen:
                        *o++ = '-';
                        break;
                    case Kind::kTab:
                        for (unsigned n = 8 - column_ % 8; n > 0; --n) {
                            *o++ = ' ';
                            ++column_;
                        }
                        break;
                    case Kind::kDrop:
                        break;
                }
            }
            out.commit(o);
        }
        return true;
    }

  private:
    unsigned column_ = 0;      // characters since the last line feed
    bool line_start_ = false;  // nothing but tabs since the last line feed
    bool skipping_dot_line_ = false;
    bool delete_dots_ = false;
};

WordstarToAscii converter;

}  // namespace

ConvertResult wordstar_to_ascii() {
    ConvertResult result = run_conversion(converter);
    state.delete_dot_commands = false;
    return result;
}

}  // namespace konva
