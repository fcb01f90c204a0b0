// document_bench.cpp -- WordStar documents to today's targets through the
// document readers and writers: 64 MiB read from and written to files of a
// temporary drive, as the command-line front runs them, beside the
// WordStar to ASCII converter over the same bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "konva/document/convert_document.h"
#include "konva/testing/convert_bench_support.h"

namespace konva {
namespace {

using bench::kSourceBytes;
using bench::kWords;

// WordStar as its documents are (the era's MDMERR.WS shows it): the last
// letter of every word with bit 7 set, lines word-wrapped with soft returns
// and justified with soft spaces, bold and underline, dot commands, tabs.
std::string make_wordstar(size_t size) {
    std::mt19937 random(1);
    std::string text;
    while (text.size() < size) {
        text += ".pa\r\n";
        for (int line = 0; line < 12; ++line) {
            if (line == 0) text += '\t';
            const size_t start = text.size();
            while (text.size() - start < 60) {
                const int r = static_cast<int>(random() % 16);
                std::string w = kWords[random() % std::size(kWords)];
                w.back() = static_cast<char>(w.back() | 0x80);
                if (r == 0) w = "\x02" + w + "\x02";
                if (r == 1) w = "\x13" + w + "\x13";
                text += w;
                text += r == 2 || r == 3 ? "\xA0 " : " ";
            }
            text += line == 11 ? "\r\n\r\n" : "\x8D\n";
        }
    }
    text.resize(size);
    return text;
}

const std::string& wordstar() {
    static const std::string document = make_wordstar(kSourceBytes);
    return document;
}

template <document::Target kTarget>
ConvertResult to_target(int source_handle, int target_handle, const ConvertOptions&) {
    document::DocumentJob job;
    job.source = Format::kWordStar;
    job.target = kTarget;
    job.title = "BENCH.WS";
    return document::convert_document(job, source_handle, target_handle);
}

void wordstar_to_text(benchmark::State& state) {
    bench::run_through_files(state, to_target<document::Target::kText>, wordstar());
}
void wordstar_to_html(benchmark::State& state) {
    bench::run_through_files(state, to_target<document::Target::kHtml>, wordstar());
}
void wordstar_to_rtf(benchmark::State& state) {
    bench::run_through_files(state, to_target<document::Target::kRtf>, wordstar());
}
// The byte-exact conversion of the same bytes, for scale.
void wordstar_to_ascii_converter(benchmark::State& state) {
    bench::run_through_files(state, wordstar_to_ascii, wordstar(), true);
}

BENCHMARK(wordstar_to_text)->Unit(benchmark::kMillisecond);
BENCHMARK(wordstar_to_html)->Unit(benchmark::kMillisecond);
BENCHMARK(wordstar_to_rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(wordstar_to_ascii_converter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konva
