// uncrunch_fuzz.cpp -- libFuzzer target for the crunched-file decoder: any
// bytes after the signature 0x76 0xFE as a crunched file.  Decoding must get
// through without a fault and give what the plain reference decoder gives
// (when the output stays small enough for the reference to keep whole).
// The seeds in fuzz_corpus/uncrunch are small files of the new version made by the
// tests' encoder (empty, one byte, text, runs and markers), hand-made ones
// with a reset and filler codes, an undefined code, a name field with date
// stamps holding a zero byte, and an old-version file of its end code only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filecaddy/testing/crunch_testing.h"
#include "filecaddy/testing/expand_testing.h"

namespace {

using namespace filecaddy;

// The reference keeps every byte; beyond this the fast decoder runs alone.
constexpr uint64_t kComparedBytes = uint64_t{1} << 22;

class CountingOutput final : public codecs::ByteOutput {
  public:
    int32_t write(const uint8_t*, uint32_t count) override {
        total += count;
        return static_cast<int32_t>(count);
    }
    uint64_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = "\x76\xFE";
    file.append(reinterpret_cast<const char*>(data), size);
    static uint8_t blocks[2 * codecs::kBlockSize];
    squeeze::MemoryInput input(file);
    CountingOutput counted;
    codecs::BlockReader reader;
    reader.start(input, blocks);
    codecs::ExpandWork& work = codecs::testing::test_expand_work();
    if (codecs::read_stream_header(work, reader) == codecs::HeaderStatus::kOk) {
        codecs::BlockWriter writer;
        writer.start(counted, blocks + codecs::kBlockSize);
        codecs::expand_data(work, reader, writer);
        writer.flush();
    }
    if (counted.total > kComparedBytes) return 0;
    codecs::testing::Expanded fast = codecs::testing::expand_bytes(file);
    crunch::testing::ReferenceResult slow = crunch::testing::reference_uncrunch(file);
    // The reference takes any name; the name rule has tests of its own.
    if (fast.header == codecs::HeaderStatus::kNoUsableName) return 0;
    if ((fast.header == codecs::HeaderStatus::kOk) != slow.header_ok) std::abort();
    if (fast.header != codecs::HeaderStatus::kOk) return 0;
    if (fast.bytes != slow.plain || fast.result.damaged != slow.damaged ||
        fast.result.checksum != slow.checksum) {
        std::abort();
    }
    return 0;
}
