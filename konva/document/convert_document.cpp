// convert_document.cpp -- the source read in large blocks into the reader of
// its format, the events into the writer of the target, the target written
// through the engine's output sink; both files closed on every way out.
#include "konva/document/convert_document.h"

#include <algorithm>

#include "konva/document/ascii_reader.h"
#include "konva/document/era_writers.h"
#include "konva/document/html_writer.h"
#include "konva/document/rtf_writer.h"
#include "konva/document/source_detect.h"
#include "konva/document/text_writer.h"
#include "konva/document/wordstar_reader.h"
#include "konva/document/ws2000_reader.h"
#include "konva/document/xywrite_reader.h"
#include "platform/dos.h"

namespace konva::document {

namespace {

// Blocks of a size that keeps the DOS calls few; the reader keeps what it
// needs across their ends, so any size gives the same target.
constexpr uint32_t kBlockBytes = 256 * 1024;

struct DocumentBuffers {
    alignas(64) uint8_t input[kBlockBytes];
};
DocumentBuffers buffers;
OutputSink sink;

// What a writer can say about its target besides the bytes.
template <class Writer>
bool is_full(const Writer& writer) {
    if constexpr (requires { writer.full(); }) {
        return writer.full();
    } else {
        return false;
    }
}

// The source from `first` (the rest of the first block) on, through
// `Reader`, into `writer`; the writer's end, and then its tables.
template <template <class> class Reader, class Writer>
ConvertResult pump(Writer& writer, int source_handle, const uint8_t* first, size_t first_size) {
    static Reader<Writer> reader;
    reader.reset();
    const uint8_t* p = first;
    size_t size = first_size;
    for (;;) {
        const bool more = reader.feed(p, p + size, writer);
        if (sink.failed()) return ConvertResult::kWriteFailed;
        if (!more || is_full(writer)) break;
        const int32_t got = read_unit(source_handle, buffers.input, kBlockBytes);
        if (got < 0) return ConvertResult::kReadFailed;
        if (got == 0) break;
        p = buffers.input;
        size = static_cast<size_t>(got);
    }
    reader.finish(writer);
    writer.end();
    if constexpr (requires { writer.finish(); }) writer.finish();
    if (!sink.flush()) return ConvertResult::kWriteFailed;
    return is_full(writer) ? ConvertResult::kTargetFull : ConvertResult::kDone;
}

template <class Writer>
ConvertResult read_into(Writer& writer, Format source, int source_handle, const uint8_t* first,
                        size_t first_size) {
    switch (source) {
        case Format::kAscii:
            return pump<AsciiReader>(writer, source_handle, first, first_size);
        case Format::kWs2000:
            return pump<Ws2000Reader>(writer, source_handle, first, first_size);
        case Format::kXywrite:
            return pump<XywriteReader>(writer, source_handle, first, first_size);
        default:  // WordStar, and Sidekick, which is read as WordStar
            return pump<WordStarReader>(writer, source_handle, first, first_size);
    }
}

ConvertResult convert(DocumentJob& job, int source_handle, const uint8_t* first,
                      size_t first_size) {
    switch (job.target) {
        case Target::kText: {
            static TextWriter<OutputSink> writer;
            writer.begin(job.flow, sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
        case Target::kHtml: {
            static HtmlWriter<OutputSink> writer;
            writer.begin(job.flow, job.title, sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
        case Target::kRtf: {
            static RtfWriter<OutputSink> writer;
            writer.begin(job.flow, job.title, sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
        case Target::kSidekick: {
            static SidekickWriter<OutputSink> writer;
            writer.begin(sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
        case Target::kWs2000: {
            static Ws2000Writer<OutputSink> writer;
            writer.begin(sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
        case Target::kMultimate: {
            static MultimateWriter<OutputSink> writer;
            writer.begin(job.document_name, sink);
            return read_into(writer, job.source, source_handle, first, first_size);
        }
    }
    return ConvertResult::kDone;
}

}  // namespace

ConvertResult convert_document(DocumentJob& job, int source_handle, int target_handle) {
    sink.start(target_handle);
    ConvertResult result = ConvertResult::kReadFailed;
    const int32_t got = read_unit(source_handle, buffers.input, kBlockBytes);
    if (got >= 0) {
        const size_t size = static_cast<size_t>(got);
        if (job.source == Format::kNone) {
            job.source = detect_source(buffers.input, std::min<size_t>(size, kDetectBytes));
        }
        const size_t start =
            job.source == Format::kWs2000 ? ws2000_text_start(buffers.input, size) : 0;
        result = convert(job, source_handle, buffers.input + start, size - start);
    }
    dos::close(source_handle);
    dos::close(target_handle);
    return result;
}

}  // namespace konva::document
