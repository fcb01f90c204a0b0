// line_reader_bench.cpp -- throughput of the text path of the viewer and the
// printer: lines read from a DOS file through the block buffer, with and
// without the line filter, and the printer's bytes made in one pass, over
// 16 MiB of text lines of 20 to 99 bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/printer_text.h"
#include "filecaddy/text/wordstar_filter.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

constexpr size_t kTextBytes = 16 << 20;

// Text lines of 20 to 99 bytes ended by CR LF: letters with one byte in 20
// a tab (as dense as in a table), in TEXT.TXT; words of 1 to 9 letters
// between blanks with one word in 20 followed by a tab instead (as in prose
// with some tabs), in WORDS.TXT.
const test_support::TempDir& text_drive() {
    static const test_support::TempDir drive;
    static const bool made = [] {
        std::mt19937 random(7);
        std::string text;
        while (text.size() < kTextBytes) {
            const int length = 20 + static_cast<int>(random() % 80);
            for (int i = 0; i < length; ++i) {
                text += random() % 20 == 0 ? '\t' : static_cast<char>('a' + random() % 26);
            }
            text += "\r\n";
        }
        test_support::write_file(drive / "TEXT.TXT", text.substr(0, kTextBytes));
        std::string words;
        while (words.size() < kTextBytes) {
            const size_t length = 20 + random() % 80;
            const size_t start = words.size();
            while (words.size() - start < length) {
                words.append(1 + random() % 9, static_cast<char>('a' + random() % 26));
                words += random() % 20 == 0 ? '\t' : ' ';
            }
            words += "\r\n";
        }
        test_support::write_file(drive / "WORDS.TXT", words.substr(0, kTextBytes));
        setenv("DOSDRIVE_C", drive.path().c_str(), 1);
        dos::startup();
        return true;
    }();
    (void)made;
    return drive;
}

void read_lines(benchmark::State& state, bool filter) {
    text_drive();
    static char line[filtered_capacity(447)];
    for (auto _ : state) {
        const int handle = dos::open("C:\\TEXT.TXT", dos::kReadOnlyAccess);
        LineReader& reader = text_reader;
        start_reading(reader, handle);
        size_t total = 0;
        while (size_t length = read_text_line(reader, line, 448)) {
            total += filter ? filter_line(line, sizeof line, false) : length;
        }
        benchmark::DoNotOptimize(total);
        dos::close(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextBytes);
}

void BM_ReadTextLines(benchmark::State& state) {
    read_lines(state, false);
}
void BM_ReadAndFilterLines(benchmark::State& state) {
    read_lines(state, true);
}
// The blocks read and nothing more: the floor under the others.
void BM_ReadBlocks(benchmark::State& state) {
    text_drive();
    for (auto _ : state) {
        const int handle = dos::open("C:\\TEXT.TXT", dos::kReadOnlyAccess);
        LineReader& reader = text_reader;
        start_reading(reader, handle);
        size_t total = 0;
        while (refill_block(reader))
            total += reader.filled;
        benchmark::DoNotOptimize(total);
        dos::close(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextBytes);
}

// The printer's bytes as the P command makes them, in one pass, with the
// vector instructions of argument 0 (the widest the processor has when it
// is -1), from the text with tabs as dense as in a table (argument 1 is 0)
// or from the words (1).
void BM_PrinterText(benchmark::State& state) {
    text_drive();
    const TextLanes lanes =
        state.range(0) < 0 ? widest_text_lanes() : static_cast<TextLanes>(state.range(0));
    if (lanes > widest_text_lanes()) {
        state.SkipWithError("the processor lacks these instructions");
        return;
    }
    const char* path = state.range(1) == 0 ? "C:\\TEXT.TXT" : "C:\\WORDS.TXT";
    static uint8_t output[60 * 1024];
    for (auto _ : state) {
        const int handle = dos::open(path, dos::kReadOnlyAccess);
        LineReader& reader = text_reader;
        start_reading(reader, handle);
        PrinterText text;
        start_printer_text(text, false, lanes);
        size_t total = 0;
        while (!text.ended)
            total += make_printer_text(reader, text, output, sizeof output);
        benchmark::DoNotOptimize(total);
        dos::close(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextBytes);
}

BENCHMARK(BM_ReadTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndFilterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrinterText)
    ->ArgsProduct({{-1, static_cast<int>(TextLanes::kPortable), static_cast<int>(TextLanes::kAvx2),
                    static_cast<int>(TextLanes::kAvx512)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace filecaddy
