// document_support.h -- for the tests and fuzz targets of the document
// readers and writers: a sink that writes the events down as a short text,
// and a source run through a reader and a writer in memory, fed whole or in
// pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "konva/convert/engine/formats.h"
#include "konva/document/ascii_reader.h"
#include "konva/document/convert_document.h"
#include "konva/document/era_writers.h"
#include "konva/document/html_writer.h"
#include "konva/document/rtf_writer.h"
#include "konva/document/text_writer.h"
#include "konva/document/wordstar_reader.h"
#include "konva/document/ws2000_reader.h"
#include "konva/document/xywrite_reader.h"
#include "konva/testing/memory_out.h"

namespace konva::testing {

// The events as text: characters as they are (WordStar's bit 7 cleared), and
// {H} {S} {S_} a hard, soft and soft-spaced line end, {T} tab, {_} soft
// space, {-} soft hyphen, {P} page break, {+b} {-b} a mode on and off (b u
// ^ v i x d: bold, underline, superscript, subscript, italic, strike-out,
// double strike), {.} {..} a dot-command or comment line beginning, {/.}
// its end.
struct EventLog {
    std::string log;

    void text(const uint8_t* p, size_t n) { log.append(reinterpret_cast<const char*>(p), n); }
    void marked_text(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            log += static_cast<char>(p[i] & 0x7F);
    }
    void line_end(document::LineEnd kind) {
        log += kind == document::LineEnd::kHard   ? "{H}"
               : kind == document::LineEnd::kSoft ? "{S}"
                                                  : "{S_}";
    }
    void tab() { log += "{T}"; }
    void soft_space() { log += "{_}"; }
    void soft_hyphen() { log += "{-}"; }
    void page_break() { log += "{P}"; }
    void mode(document::Mode m, bool on) {
        log += on ? "{+" : "{-";
        log += "bu^vixd"[static_cast<int>(m)];
        log += '}';
    }
    void begin_dot_line(document::DotKind kind) {
        log += kind == document::DotKind::kComment ? "{..}" : "{.}";
    }
    void end_dot_line() { log += "{/.}"; }
    void end() {}
};

inline const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Feeds `source` to a reader of `format` in the pieces `cuts` make (offsets,
// ascending), into `sink`, then ends the document.  A WordStar 2000 source
// starts after its header, as the program finds it in the first block.
template <class Sink>
void read_source(Format format, const std::string& source, const std::vector<size_t>& cuts,
                 Sink& sink) {
    size_t from = format == Format::kWs2000
                      ? document::ws2000_text_start(bytes_of(source), source.size())
                      : 0;
    auto run = [&](auto& reader) {
        reader.reset();
        std::vector<size_t> ends;
        for (size_t cut : cuts) {
            if (cut > from) ends.push_back(cut);
        }
        ends.push_back(source.size());
        for (size_t to : ends) {
            const bool more = reader.feed(bytes_of(source) + from, bytes_of(source) + to, sink);
            from = to;
            if (!more) break;
        }
        reader.finish(sink);
        sink.end();
    };
    switch (format) {
        case Format::kAscii: {
            document::AsciiReader<Sink> reader;
            run(reader);
            break;
        }
        case Format::kWs2000: {
            document::Ws2000Reader<Sink> reader;
            run(reader);
            break;
        }
        case Format::kXywrite: {
            document::XywriteReader<Sink> reader;
            run(reader);
            break;
        }
        default: {
            document::WordStarReader<Sink> reader;
            run(reader);
            break;
        }
    }
}

inline std::string events_of(Format format, const std::string& source,
                             const std::vector<size_t>& cuts = {}) {
    EventLog log;
    read_source(format, source, cuts, log);
    return log.log;
}

// The target bytes of `source` through a reader and a writer in memory.
inline std::string render(Format format, document::Target target, const std::string& source,
                          const document::FlowOptions& flow = {},
                          const std::vector<size_t>& cuts = {}, const char* title = "TITLE") {
    MemoryOut out;
    switch (target) {
        case document::Target::kText: {
            document::TextWriter<MemoryOut> writer;
            writer.begin(flow, out);
            read_source(format, source, cuts, writer);
            break;
        }
        case document::Target::kHtml: {
            document::HtmlWriter<MemoryOut> writer;
            writer.begin(flow, title, out);
            read_source(format, source, cuts, writer);
            break;
        }
        case document::Target::kRtf: {
            document::RtfWriter<MemoryOut> writer;
            writer.begin(flow, title, out);
            read_source(format, source, cuts, writer);
            break;
        }
        case document::Target::kSidekick: {
            document::SidekickWriter<MemoryOut> writer;
            writer.begin(out);
            read_source(format, source, cuts, writer);
            break;
        }
        case document::Target::kWs2000: {
            document::Ws2000Writer<MemoryOut> writer;
            writer.begin(out);
            read_source(format, source, cuts, writer);
            break;
        }
        case document::Target::kMultimate: {
            static document::MultimateWriter<MemoryOut> writer;
            writer.begin("TARGET", out);
            read_source(format, source, cuts, writer);
            writer.finish();
            break;
        }
    }
    return out.bytes;
}

}  // namespace konva::testing
