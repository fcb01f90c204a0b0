// reduce_spaces.cpp -- every run of blanks (0x20) becomes one blank; all
// other bytes, soft spaces and tabs included, are copied.
#include <cstdint>
#include <cstring>

#include "konva/convert/converters.h"

namespace konva {

namespace {

constexpr size_t kChunk = 8192;

class ReduceSpaces final : public BlockConverter {
  public:
    ReduceSpaces() : BlockConverter(EndOfSource::kEmptyRead, false) {}

    void begin(OutputSink&) override { in_run_ = false; }

    bool feed(const SourceBlock& block, OutputSink& out) override {
        const uint8_t* in = block.data;
        const uint8_t* end = block.data + block.size;
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(kChunk);
            while (in < stop) {
                if (*in == ' ') {
                    if (!in_run_) *o++ = ' ';
                    in_run_ = true;
                    ++in;
                    continue;
                }
                in_run_ = false;
                const uint8_t* blank = static_cast<const uint8_t*>(
                    std::memchr(in, ' ', static_cast<size_t>(stop - in)));
                const uint8_t* run_end = blank != nullptr ? blank : stop;
                std::memcpy(o, in, static_cast<size_t>(run_end - in));
                o += run_end - in;
                in = run_end;
            }
            out.commit(o);
        }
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
