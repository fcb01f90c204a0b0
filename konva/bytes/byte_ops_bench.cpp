// Throughput of Menu Two's passes in memory: the byte operations over one
// read unit (word-wide form beside the plain table loop), and replace over
// text in the converters' 19999-byte units.  scripts/bench-byte-ops measures
// the same passes through the program and the disk, beside cp.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "konva/bytes/byte_ops.h"
#include "konva/bytes/replace.h"

namespace konva {
namespace {

// Fixed-seed input is built outside the timed loops, so runs are comparable and only the passes
// are measured. The byte operations rewrite one block in place, while the replace benchmarks
// stream a large text from a memory source through a small block into a sink that throws the bytes
// away.
std::vector<uint8_t> random_block(size_t size) {
    std::mt19937 random(1);
    std::vector<uint8_t> block(size);
    for (uint8_t& b : block)
        b = static_cast<uint8_t>(random());
    return block;
}

void BM_ByteOperation(benchmark::State& state) {
    const auto op = static_cast<ByteOp>(state.range(0));
    // The rotation takes 3 as its count and XOR takes 0x5A as its operand; NOT ignores the value.
    const ByteOperation operation = make_byte_operation(op, op == ByteOp::kRol ? 3 : 0x5A);
    std::vector<uint8_t> block = random_block(kByteOperationUnitBytes);
    for (auto _ : state) {
        apply_byte_operation(operation, block.data(), block.size());
        // Makes the compiler treat the block as observed after each pass, so the stores cannot be
        // dropped as dead.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ByteOperation)
    ->ArgName("op")
    ->Arg(static_cast<int>(ByteOp::kXor))
    ->Arg(static_cast<int>(ByteOp::kNot))
    ->Arg(static_cast<int>(ByteOp::kRol));

// The plain form: one table look-up a byte.
void BM_ByteOperationTableOnly(benchmark::State& state) {
    // Same operation, operand and block as the XOR case above, so the two rates differ only by the
    // method used.
    const ByteOperation operation = make_byte_operation(ByteOp::kXor, 0x5A);
    std::vector<uint8_t> block = random_block(kByteOperationUnitBytes);
    for (auto _ : state) {
        for (uint8_t& b : block)
            b = operation.table[b];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ByteOperationTableOnly);

// Builds CRLF lines of 6 to 15 common words, with `phrase` added to about one line in five.
std::string text_of_lines(size_t size, const std::string& phrase) {
    static const char* const kWords[] = {"a",    "and",  "the", "of",   "to",   "in",
                                         "word", "text", "is",  "file", "disk", "menu"};
    std::mt19937 random(2);
    std::string text;
    while (text.size() < size) {
        const int words = 6 + static_cast<int>(random() % 10);
        for (int i = 0; i < words; ++i) {
            text += kWords[random() % 12];
            text += ' ';
        }
        if (random() % 5 == 0) text += phrase;
        text += "\r\n";
    }
    // The last line usually overshoots `size`; cutting it gives an exact length, possibly in
    // mid-word.
    text.resize(size);
    return text;
}

// Borrows the text, which has to outlive it, and keeps the read position between calls.
struct TextSource {
    const std::string* text;
    size_t position;
    static int32_t read(void* context, uint8_t* into, uint32_t count) {
        auto* self = static_cast<TextSource*>(context);
        // The minimum shortens the last read and then gives 0, the end of the source. Asked for
        // 19999 bytes each time, 32 MiB takes 1677 full reads and one of 16109.
        const size_t n = std::min<size_t>(count, self->text->size() - self->position);
        std::memcpy(into, self->text->data() + self->position, n);
        self->position += n;
        return static_cast<int32_t>(n);
    }
};

// Reports the full count as written, because a smaller one would mean a failed write.
int32_t discard(void*, const uint8_t* bytes, uint32_t count) {
    benchmark::DoNotOptimize(bytes);
    return static_cast<int32_t>(count);
}

void replace_benchmark(benchmark::State& state, const std::string& old_seq,
                       const std::string& new_seq) {
    const std::string phrase = "the quick brown fox jumps over";
    const std::string text = text_of_lines(32u << 20, phrase);
    std::vector<uint8_t> block(19999);
    for (auto _ : state) {
        // Every iteration needs a new source; a used one stands at the end and would deliver
        // nothing.
        TextSource source{&text, 0};
        run_replace(reinterpret_cast<const uint8_t*>(old_seq.data()), old_seq.size(),
                    reinterpret_cast<const uint8_t*>(new_seq.data()), new_seq.size(),
                    {TextSource::read, &source}, {discard, nullptr}, block.data(), 19999);
    }
    // Counts bytes read, not written, so rates stay comparable whatever the replacement's length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReplaceCrLfByLf(benchmark::State& state) {
    replace_benchmark(state, "\r\n", "\n");
}
BENCHMARK(BM_ReplaceCrLfByLf)->Unit(benchmark::kMillisecond);

void BM_ReplaceThirtyBytes(benchmark::State& state) {
    // The sought text has to equal `phrase` in replace_benchmark, or the planted matches would be
    // missed.
    replace_benchmark(state, "the quick brown fox jumps over", "fox");
}
BENCHMARK(BM_ReplaceThirtyBytes)->Unit(benchmark::kMillisecond);

// A 30-byte sequence that starts with a common byte and is never found.
void BM_ReplaceThirtyBytesAbsent(benchmark::State& state) {
    // Its words come from the same list as the text, which therefore offers many partial matches.
    replace_benchmark(state, "the text is the word of the fi", "x");
}
BENCHMARK(BM_ReplaceThirtyBytesAbsent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konva
