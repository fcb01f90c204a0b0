// formats_bench.cpp -- throughput of the Xywrite and WordStar 2000
// converters on 64 MiB of representative documents, read from and written
// to files of a temporary drive through the block engine, and beside it the
// same byte rules over memory alone; the Multimate writers on the largest
// document the format holds (128 data blocks).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/multimate/multimate_rules.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_writer_rules.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/testing/convert_bench_support.h"

namespace konva {
namespace {

using bench::kSourceBytes;
using bench::kWords;
using bench::run_through_files;

const char* word(std::mt19937& random) {
    return kWords[random() % std::size(kWords)];
}

// WordStar as its documents are (the era's MDMERR.WS shows it): the last
// letter of every word with bit 7 set, lines word-wrapped with soft returns
// and justified with soft spaces, indented paragraphs, bold and underline,
// dot commands, tabs, runs of blanks.
std::string make_wordstar(size_t size) {
    std::mt19937 random(1);
    std::string text;
    while (text.size() < size) {
        text += ".pa\r\n";
        bool indented = random() % 4 == 0;
        for (int line = 0; line < 12; ++line) {
            if (indented) text += "\xA0\xA0\xA0\xA0";
            if (line == 0) text += '\t';
            size_t start = text.size();
            while (text.size() - start < 60) {
                int r = static_cast<int>(random() % 16);
                std::string w = word(random);
                w.back() = static_cast<char>(w.back() | 0x80);
                if (r == 0) w = "\x02" + w + "\x02";
                if (r == 1) w = "\x13" + w + "\x13";
                text += w;
                text += r == 2 || r == 3 ? "\xA0 " : r == 4 ? "   " : " ";
            }
            text += line == 11 ? "\r\n\r\n" : "\x8D\n";
        }
    }
    text.resize(size);
    return text;
}

// ASCII: lines ended by CR LF, paragraphs between empty lines, indented
// first lines, tabs, runs of blanks.
std::string make_ascii(size_t size) {
    std::mt19937 random(2);
    std::string text;
    while (text.size() < size) {
        for (int line = 0; line < 10; ++line) {
            if (line == 0) text += "    ";
            size_t start = text.size();
            while (text.size() - start < 64) {
                text += word(random);
                int r = static_cast<int>(random() % 10);
                text += r == 0 ? "   " : r == 1 ? "\t" : " ";
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

// Xywrite: one line per paragraph (several hundred characters), mode
// commands and other embedded commands.
std::string make_xywrite(size_t size) {
    std::mt19937 random(3);
    std::string text;
    while (text.size() < size) {
        if (random() % 8 == 0) text += "\xAELM5\xAF";
        for (int w = 0; w < 80; ++w) {
            int r = static_cast<int>(random() % 20);
            if (r == 0) text += "\xAEMDBO\xAF";
            if (r == 1) text += "\xAEMDUL\xAF";
            text += word(random);
            if (r <= 1) text += "\xAEMDNM\xAF";
            text += ' ';
        }
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

// WordStar 2000: the header, then lines joined by soft-return codes, hard
// returns, bold and underline codes, horizontal spaces, tabs, format lines.
std::string make_ws2000(size_t size) {
    std::mt19937 random(4);
    std::string text(ws2000::kHeader.begin(), ws2000::kHeader.end());
    const ws2000::HorizontalSpaceCode space = ws2000::horizontal_space_entry(3);
    while (text.size() < size) {
        if (random() % 16 == 0) {
            text.append(ws2000::kHeader.begin() + ws2000::kFormatLineBOffset,
                        ws2000::kHeader.end());
        }
        for (int line = 0; line < 8; ++line) {
            if (random() % 4 == 0) text.append(space.begin(), space.end());
            size_t start = text.size();
            while (text.size() - start < 64) {
                int r = static_cast<int>(random() % 16);
                if (r == 0) text += "\x7F\x05\x7F";
                if (r == 1) text += "\x7F\x06\x7F";
                text += word(random);
                if (r <= 1) text += r == 0 ? "\x7F\x05\x7F" : "\x7F\x06\x7F";
                text += r == 2 ? "\t" : " ";
            }
            text += line == 7 ? "\n" : "\x7F\x03\x7F";
        }
        text += "\n";
    }
    text.resize(size);
    return text;
}

enum class Kind { kWordStar, kAscii, kXywrite, kWs2000 };

const std::string& source_of(Kind kind) {
    static const std::string wordstar = make_wordstar(kSourceBytes);
    static const std::string ascii = make_ascii(kSourceBytes);
    static const std::string xywrite = make_xywrite(kSourceBytes);
    static const std::string ws2000_text = make_ws2000(kSourceBytes);
    switch (kind) {
        case Kind::kWordStar:
            return wordstar;
        case Kind::kAscii:
            return ascii;
        case Kind::kXywrite:
            return xywrite;
        case Kind::kWs2000:
            return ws2000_text;
    }
    return ascii;
}

// ---------------------------------------------------------------- through the engine and files

// The floor under every converter: the engine reading and writing the same
// bytes with no rule at all.
struct Copy {
    void reset() {}
    void feed(const uint8_t* p, const uint8_t* end, OutputSink& out) {
        out.put(p, static_cast<size_t>(end - p));
    }
};
ConvertResult copy_through_engine(int source_handle, int target_handle,
                                  const ConvertOptions& options) {
    return convert_by_rules<Copy, EndOfSource::kEmptyRead, EofMark::kNone>(source_handle,
                                                                           target_handle, options);
}

struct Named {
    const char* name;
    Converter converter;
    Kind source;
};
const Named kConverters[] = {
    {"copy_floor", copy_through_engine, Kind::kAscii},
    {"wordstar_to_xywrite", wordstar_to_xywrite, Kind::kWordStar},
    {"ascii_to_xywrite", ascii_to_xywrite, Kind::kAscii},
    {"xywrite_to_wordstar", xywrite_to_wordstar, Kind::kXywrite},
    {"xywrite_to_ascii", xywrite_to_ascii, Kind::kXywrite},
    {"ws2000_to_wordstar", ws2000_to_wordstar, Kind::kWs2000},
    {"ws2000_to_ascii", ws2000_to_ascii, Kind::kWs2000},
    {"ws2000_to_xywrite", ws2000_to_xywrite, Kind::kWs2000},
    {"wordstar_to_ws2000", wordstar_to_ws2000, Kind::kWordStar},
    {"ascii_to_ws2000", ascii_to_ws2000, Kind::kAscii},
};

// ---------------------------------------------------------------- the byte rules alone

// Takes what the rules write into one reused buffer, so that only the rules
// are measured.
struct CountingOut {
    uint64_t bytes = 0;
    uint8_t buffer[16384];
    void put(uint8_t b) {
        ++bytes;
        buffer[0] = b;
    }
    void put(const uint8_t* p, size_t n) {
        bytes += n;
        std::memcpy(buffer, p, std::min(n, sizeof buffer));
    }
    uint8_t* reserve(size_t) { return buffer; }
    void commit(uint8_t* end) { bytes += static_cast<uint64_t>(end - buffer); }
    bool write_at(uint32_t, const void*, uint32_t) { return true; }
};

template <class Rules, class Reset>
void run_rules(benchmark::State& bench, Kind kind, Reset reset) {
    const std::string& source = source_of(kind);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(source.data());
    for (auto _ : bench) {
        Rules rules;
        reset(rules);
        CountingOut out;
        for (size_t at = 0; at < source.size(); at += kReadUnitBytes) {
            size_t n = std::min<size_t>(kReadUnitBytes, source.size() - at);
            rules.feed(data + at, data + at + n, out);
        }
        benchmark::DoNotOptimize(out);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * source.size()));
}

// ---------------------------------------------------------------- Multimate

// A source that fills all 128 data blocks and runs on a little: the largest
// document the format holds.
void run_multimate(benchmark::State& bench, Converter converter, Kind kind) {
    std::string source = source_of(kind).substr(0, 80000);
    run_through_files(bench, converter, source);
}

// The text rules of a Multimate writer and the document layout over memory
// alone, on the same largest document: the text from `text_start` on (after
// a WordStar 2000 header), in read units as the writer asks for them.
template <class Rules>
void run_multimate_rules(benchmark::State& bench, Kind kind, size_t text_start, int blocks_per_page,
                         size_t first_unit) {
    const std::string source = source_of(kind).substr(text_start, 80000 - text_start);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(source.data());
    static multimate::Document<CountingOut> document;
    for (auto _ : bench) {
        Rules rules;
        rules.reset();
        CountingOut out;
        document.start("TARGET", blocks_per_page, out);
        for (size_t at = 0, unit = first_unit; at < source.size() && !document.full();
             at += unit, unit = kReadUnitBytes) {
            size_t n = std::min<size_t>(unit, source.size() - at);
            rules.feed(data + at, data + at + n, document);
            document.end_read_unit();
        }
        document.finish();
        benchmark::DoNotOptimize(out);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * source.size()));
}

void register_all() {
    for (const Named& c : kConverters) {
        benchmark::RegisterBenchmark(
            (std::string("BM_files/") + c.name).c_str(),
            [c](benchmark::State& s) { run_through_files(s, c.converter, source_of(c.source)); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    auto rules = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark((std::string("BM_rules/") + name).c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    };
    rules("wordstar_to_xywrite", [](benchmark::State& s) {
        run_rules<xywrite::WordStarToXywrite>(s, Kind::kWordStar, [](auto& r) { r.reset(5); });
    });
    rules("ascii_to_xywrite", [](benchmark::State& s) {
        run_rules<xywrite::AsciiToXywrite>(s, Kind::kAscii, [](auto&) {});
    });
    rules("xywrite_to_wordstar", [](benchmark::State& s) {
        run_rules<xywrite::XywriteToWordStar>(s, Kind::kXywrite, [](auto&) {});
    });
    rules("xywrite_to_ascii", [](benchmark::State& s) {
        run_rules<xywrite::XywriteToAscii>(s, Kind::kXywrite, [](auto&) {});
    });
    rules("ws2000_to_wordstar", [](benchmark::State& s) {
        run_rules<ws2000::ToWordStar>(s, Kind::kWs2000, [](auto&) {});
    });
    rules("ws2000_to_ascii", [](benchmark::State& s) {
        run_rules<ws2000::ToAscii>(s, Kind::kWs2000, [](auto& r) { r.reset(true); });
    });
    rules("ws2000_to_xywrite", [](benchmark::State& s) {
        run_rules<ws2000::ToXywrite>(s, Kind::kWs2000, [](auto&) {});
    });
    rules("wordstar_to_ws2000", [](benchmark::State& s) {
        run_rules<ws2000::WordStarToWs2000>(s, Kind::kWordStar, [](auto&) {});
    });
    rules("ascii_to_ws2000", [](benchmark::State& s) {
        run_rules<ws2000::AsciiToWs2000>(s, Kind::kAscii, [](auto&) {});
    });
    const Named multimate[] = {
        {"copy_floor", copy_through_engine, Kind::kAscii},
        {"wordstar_to_multimate", wordstar_to_multimate, Kind::kWordStar},
        {"ascii_to_multimate", ascii_to_multimate, Kind::kAscii},
        {"ws2000_to_multimate", ws2000_to_multimate, Kind::kWs2000},
    };
    auto multimate_rules = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark((std::string("BM_largest_document_rules/") + name).c_str(), fn)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
    };
    multimate_rules("wordstar_to_multimate", [](benchmark::State& s) {
        run_multimate_rules<multimate::WordStarToMultimate>(
            s, Kind::kWordStar, 0, multimate::kTextBlocksPerPage, kReadUnitBytes);
    });
    multimate_rules("ascii_to_multimate", [](benchmark::State& s) {
        run_multimate_rules<multimate::AsciiToMultimate>(
            s, Kind::kAscii, 0, multimate::kTextBlocksPerPage, kReadUnitBytes);
    });
    multimate_rules("ws2000_to_multimate", [](benchmark::State& s) {
        run_multimate_rules<ws2000::ToMultimate>(s, Kind::kWs2000, ws2000::kHeaderBytes,
                                                 multimate::kWs2000BlocksPerPage, 1280);
    });
    for (const Named& c : multimate) {
        benchmark::RegisterBenchmark(
            (std::string("BM_largest_document/") + c.name).c_str(),
            [c](benchmark::State& s) { run_multimate(s, c.converter, c.source); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
    }
}

const bool registered = (register_all(), true);

}  // namespace
}  // namespace konva
