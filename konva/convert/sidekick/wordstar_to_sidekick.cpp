// wordstar_to_sidekick.cpp -- WordStar to a text the Sidekick notepad shows
// right: tabs expanded to columns of 8, the formatting bit cleared from the
// text; soft returns and soft spaces stay, control bytes pass through.
#include <cstdint>

#include "konva/convert/engine/converters.h"
#include "konva/convert/wordstar/wordstar_codes.h"

namespace konva {

namespace {

constexpr size_t kChunk = 4096;
constexpr size_t kMostPerByte = 8;  // a tab

class WordstarToSidekick {
  public:
    void reset() { column_ = 1; }

    void feed(const uint8_t* in, const uint8_t* end, OutputSink& out) {
        unsigned column = column_;  // a local: output stores may alias members
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(static_cast<size_t>(stop - in) * kMostPerByte);
            for (; in < stop; ++in) {
                uint8_t raw = *in;
                uint8_t b = raw & 0x7F;
                if (b >= 0x20 && raw != wordstar::kSoftSpace) {
                    *o++ = b;
                    ++column;
                } else if (raw == wordstar::kSoftSpace) {
                    *o++ = raw;  // the soft space keeps its bit and takes no column
                } else if (b == '\r') {
                    *o++ = raw;  // a soft return stays soft
                    column = 1;
                } else if (b == '\t') {
                    for (unsigned n = 8 - column % 8; n > 0; --n) {
                        *o++ = ' ';
                        ++column;
                    }
                } else {
                    *o++ = b;
                }
            }
            out.commit(o);
        }
        column_ = column;
    }

  private:
    unsigned column_ = 1;  // counted from 1 at the start of every line
};

}  // namespace

ConvertResult wordstar_to_sidekick(int source_handle, int target_handle,
                                   const ConvertOptions& options) {
    return convert_by_rules<WordstarToSidekick, EndOfSource::kShortRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

}  // namespace konva
