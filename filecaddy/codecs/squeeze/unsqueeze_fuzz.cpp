// unsqueeze_fuzz.cpp -- libFuzzer target for the decoder: any bytes as a
// squeezed file.  Both decoders must get through without a fault and give the
// same bytes; a file whose checksum matches must squeeze again to a file that
// decodes to the same bytes.  Run by scripts/fuzz.
//
// The seeds in fuzz_corpus/unsqueeze were written by this encoder: a_txt, e_txt and
// r_txt are the one-byte, empty and four-equal-bytes files (A.TXT, E.TXT,
// R.TXT); text is 2000 bytes of text; runs holds runs of every kind and
// 0x90 bytes; fib16 and fib17 are the Fibonacci-weighted inputs whose longest
// code is 16 bits and needs rescaling; random is 600 random bytes; chain is
// made by hand, a chain tree with codes of up to 22 bits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filecaddy/codecs/squeeze/decoder.h"
#include "filecaddy/codecs/squeeze/encoder.h"
#include "filecaddy/testing/memory_stream.h"
#include "filecaddy/testing/squeeze_testing.h"

namespace {

using namespace filecaddy::squeeze;

// Plain output beyond this is not kept (a short file can expand a lot).
constexpr size_t kKeptBytes = size_t{1} << 22;

class KeepingOutput final : public ByteOutput {
  public:
    int32_t write(const uint8_t* buffer, uint32_t count) override {
        total += count;
        if (bytes.size() < kKeptBytes) bytes.append(reinterpret_cast<const char*>(buffer), count);
        return static_cast<int32_t>(count);
    }
    std::string bytes;
    uint64_t total = 0;
};

uint8_t work_area[2 * kBlockSize];
DecoderWork decoder;
EncoderState encoder;

UnsqueezeOutcome decode(const uint8_t* data, size_t size, KeepingOutput& output, bool reference) {
    MemoryInput input(data, size);
    return unsqueeze_stream(decoder, input, output, {work_area, work_area + kBlockSize}, reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeepingOutput fast, slow;
    UnsqueezeOutcome a = decode(data, size, fast, false);
    UnsqueezeOutcome b = decode(data, size, slow, true);
    if (a.header != b.header || fast.total != slow.total || fast.bytes != slow.bytes ||
        a.checksum != b.checksum) {
        std::abort();
    }
    if (a.header != HeaderStatus::kOk || !a.checksum_matches || fast.total > kKeptBytes) return 0;

    MemoryInput plain(fast.bytes);
    KeepingOutput squeezed;
    if (squeeze_stream(encoder, plain, squeezed, "F", {work_area, work_area + kBlockSize},
                       nullptr) != SqueezeResult::kDone) {
        std::abort();
    }
    KeepingOutput again;
    UnsqueezeOutcome c = decode(reinterpret_cast<const uint8_t*>(squeezed.bytes.data()),
                                squeezed.bytes.size(), again, false);
    if (!c.checksum_matches || again.bytes != fast.bytes) std::abort();
    return 0;
}
