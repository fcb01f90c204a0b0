// reduce_spaces.cpp -- every run of blanks (0x20) becomes one blank; all
// other bytes, soft spaces and tabs included, are copied.
#include <cstdint>

#include "konva/convert/engine/converters.h"

namespace konva {

namespace {

constexpr size_t kChunk = 8192;

class ReduceSpaces {
  public:
    void reset() { in_run_ = false; }

    void feed(const uint8_t* in, const uint8_t* end, OutputSink& out) {
        bool in_run = in_run_;
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(static_cast<size_t>(stop - in));
            // Every byte is stored; the output moves on past it unless it is
            // a blank that follows a blank.
            for (; in < stop; ++in) {
                uint8_t c = *in;
                bool blank = c == ' ';
                *o = c;
                o += !(blank && in_run);
                in_run = blank;
            }
            out.commit(o);
        }
        in_run_ = in_run;
    }

  private:
    bool in_run_ = false;  // the blank before was written; more are dropped
};

}  // namespace

ConvertResult reduce_spaces(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<ReduceSpaces, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

}  // namespace konva
