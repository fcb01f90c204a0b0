// converters_bench.cpp -- throughput of the WordStar, ASCII, Sidekick and
// reduce-spaces converters on 64 MiB of representative text, read from and
// written to files of a temporary drive through the block engine.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "konva/testing/convert_bench_support.h"

namespace konva {
namespace {

using bench::kSourceBytes;
using bench::kWords;

// WordStar: paragraphs of word-wrapped lines (soft returns, soft spaces
// for justification), bold and underline, dot commands, tabs.
std::string wordstar_text() {
    std::mt19937 random(1);
    std::string text;
    text.reserve(kSourceBytes + 200);
    while (text.size() < kSourceBytes) {
        text += ".pa\r\n";
        for (int line = 0; line < 12; ++line) {
            if (line == 0) text += '\t';
            size_t start = text.size();
            while (text.size() - start < 60) {
                const char* word = kWords[random() % std::size(kWords)];
                if (random() % 16 == 0) {
                    text += '\x02';
                    text += word;
                    text += '\x02';
                } else {
                    text += word;
                }
                text += random() % 8 == 0 ? '\xA0' : ' ';
            }
            text += line == 11 ? "\r\n\r\n" : "\x8D\n";
        }
    }
    text.resize(kSourceBytes);
    return text;
}

// ASCII: lines ended by CR LF, paragraphs between empty lines, indented
// first lines, runs of blanks.
std::string ascii_text() {
    std::mt19937 random(2);
    std::string text;
    text.reserve(kSourceBytes + 200);
    while (text.size() < kSourceBytes) {
        for (int line = 0; line < 10; ++line) {
            if (line == 0) text += "    ";
            size_t start = text.size();
            while (text.size() - start < 64) {
                text += kWords[random() % std::size(kWords)];
                text += random() % 10 == 0 ? "   " : " ";
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    text.resize(kSourceBytes);
    return text;
}

const std::string& wordstar_source() {
    static const std::string text = wordstar_text();
    return text;
}
const std::string& ascii_source() {
    static const std::string text = ascii_text();
    return text;
}

void BM_wordstar_to_ascii(benchmark::State& s) {
    bench::run_through_files(s, wordstar_to_ascii, wordstar_source(), true);
}
void BM_wordstar_to_sidekick(benchmark::State& s) {
    bench::run_through_files(s, wordstar_to_sidekick, wordstar_source(), false);
}
void BM_ascii_to_wordstar(benchmark::State& s) {
    bench::run_through_files(s, ascii_to_wordstar, ascii_source(), false);
}
void BM_reduce_spaces(benchmark::State& s) {
    bench::run_through_files(s, reduce_spaces, ascii_source(), false);
}

BENCHMARK(BM_wordstar_to_ascii)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_wordstar_to_sidekick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ascii_to_wordstar)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_reduce_spaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace konva
