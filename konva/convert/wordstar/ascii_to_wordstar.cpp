// ascii_to_wordstar.cpp -- ASCII to WordStar paragraphs: a line break inside
// a paragraph becomes a soft return and the blanks that indent the next line
// soft spaces; the break before an empty line stays hard.
#include <cstdint>
#include <cstring>

#include "konva/convert/engine/converters.h"
#include "konva/convert/wordstar/wordstar_codes.h"

namespace konva {

namespace {

constexpr size_t kChunk = 8192;
using wordstar::kSoftReturn;
using wordstar::kSoftSpace;

class AsciiToWordstar {
  public:
    void reset() { step_ = Step::kText; }

    void feed(const uint8_t* in, const uint8_t* end, OutputSink& out) {
        while (in < end) {
            const uint8_t* stop = end - in > static_cast<ptrdiff_t>(kChunk) ? in + kChunk : end;
            uint8_t* o = out.reserve(static_cast<size_t>(stop - in) + 2);
            while (in < stop) {
                uint8_t b = *in++;
                switch (step_) {
                    case Step::kText:
                        if (b == '\r') {
                            step_ = Step::kAfterReturn;
                        } else {
                            // Text runs to the next carriage return.
                            const uint8_t* cr = static_cast<const uint8_t*>(
                                std::memchr(in, '\r', static_cast<size_t>(stop - in)));
                            const uint8_t* run_end = cr != nullptr ? cr : stop;
                            *o++ = b;
                            std::memcpy(o, in, static_cast<size_t>(run_end - in));
                            o += run_end - in;
                            in = run_end;
                        }
                        break;
                    case Step::kAfterReturn:
                        after_return_ = b;  // normally the line feed
                        step_ = Step::kLookAhead;
                        break;
                    case Step::kLookAhead:
                        // b is the first byte of the next line.
                        *o++ = b == '\r' ? '\r' : kSoftReturn;
                        *o++ = after_return_;
                        step_ = b == '\r' ? Step::kText : Step::kIndent;
                        --in;  // b is handled in its own right
                        break;
                    case Step::kIndent:
                        if (b == ' ') {
                            *o++ = kSoftSpace;
                        } else {
                            step_ = Step::kText;
                            --in;
                        }
                        break;
                }
            }
            out.commit(o);
        }
    }

    // A line break at the very end of the source is a soft one.
    void end_block(bool last, OutputSink& out) {
        if (!last) return;
        if (step_ == Step::kAfterReturn || step_ == Step::kLookAhead) out.put(kSoftReturn);
        if (step_ == Step::kLookAhead) out.put(after_return_);
        step_ = Step::kText;
    }

  private:
    enum class Step { kText, kAfterReturn, kLookAhead, kIndent };
    Step step_ = Step::kText;
    uint8_t after_return_ = 0;
};

}  // namespace

ConvertResult ascii_to_wordstar(int source_handle, int target_handle,
                                const ConvertOptions& options) {
    return convert_by_rules<AsciiToWordstar, EndOfSource::kEmptyRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

}  // namespace konva
