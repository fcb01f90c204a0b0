// multimate.cpp -- the Multimate document writers: a source's text rules
// (multimate_rules.h, or the WordStar 2000 reader) write content bytes into
// the page and block layout of multimate_layout.h, on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/multimate_layout.h"
#include "konva/convert/multimate_rules.h"
#include "konva/convert/ws2000_reader_rules.h"
#include "konva/convert/ws2000_source.h"

namespace konva {

namespace {

// The first read unit of a WordStar 2000 source, after its header.
constexpr uint32_t kFirstWs2000UnitBytes = 1280;

enum class Source { kWordStar, kAscii, kWs2000 };

// The document and the text rules that fill it.  Every read unit of the
// source ends a page; once the document is full nothing more is read.
template <class TextRules, Source From>
class Writer {
  public:
    void begin(const ConvertOptions& options, int source_handle, OutputSink& out) {
        rules_.reset();
        document_.start(options.target_name,
                        From == Source::kWs2000 ? multimate::kWs2000BlocksPerPage
                                                : multimate::kTextBlocksPerPage,
                        out);
        if (From == Source::kWs2000) ws2000::skip_header(source_handle);
    }
    uint32_t read_size(int index) const {
        return From == Source::kWs2000 && index == 0 ? kFirstWs2000UnitBytes : kReadUnitBytes;
    }
    Feed feed(const uint8_t* p, const uint8_t* end, OutputSink&) {
        rules_.feed(p, end, document_);
        return document_.full() ? Feed::kTargetFull : Feed::kGoOn;
    }
    void end_block(bool, OutputSink&) { document_.end_read_unit(); }
    void finish(OutputSink&) { document_.finish(); }

  private:
    TextRules rules_;
    multimate::Document<OutputSink> document_;
};

template <class TextRules, Source From>
ConvertResult write_document(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<Writer<TextRules, From>, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

}  // namespace

ConvertResult wordstar_to_multimate(int source_handle, int target_handle,
                                    const ConvertOptions& options) {
    return write_document<multimate::WordStarToMultimate, Source::kWordStar>(
        source_handle, target_handle, options);
}

ConvertResult ascii_to_multimate(int source_handle, int target_handle,
                                 const ConvertOptions& options) {
    return write_document<multimate::AsciiToMultimate, Source::kAscii>(source_handle, target_handle,
                                                                       options);
}

ConvertResult ws2000_to_multimate(int source_handle, int target_handle,
                                  const ConvertOptions& options) {
    return write_document<ws2000::ToMultimate, Source::kWs2000>(source_handle, target_handle,
                                                                options);
}

}  // namespace konva
