// reduce_spaces.cpp -- every run of blanks (0x20) becomes one blank; all
// other bytes, soft spaces and tabs included, are copied.
#include <cstdint>

#include "konva/convert/converters.h"

namespace konva {

namespace {

constexpr size_t kChunk = 8192;

class ReduceSpaces final : public BlockConverter {
  public:
    ReduceSpaces() : BlockConverter(EndOfSource::kEmptyRead, false) {}

    void begin(OutputSink&) override { in_run_ = false; }

    bool feed(const SourceBlock& block, OutputSink& out) override {
        bool in_run = in_run_;
        const uint8_t* in = block.data;
        const uint8_t* end = block.data + block.size;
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
        return true;
    }

  private:
    bool in_run_ = false;  // the blank before was written; more are dropped
};

ReduceSpaces converter;

}  // namespace

ConvertResult reduce_spaces() {
    return run_conversion(converter);
}

}  // namespace konva
