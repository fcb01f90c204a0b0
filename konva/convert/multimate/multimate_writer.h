// multimate_writer.h -- a Multimate document written on the block engine: a
// source's text rules write content bytes into the page and block layout of
// multimate_layout.h.  Each source's reader supplies its text rules and says
// where its text starts.
#pragma once

#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/multimate/multimate_layout.h"

namespace konva::multimate {

// What a plain source (WordStar, ASCII) gives the writer: its text starts at
// the start of the file and its pages hold the usual number of blocks.
struct PlainSource {
    static constexpr int kBlocksPerPage = kTextBlocksPerPage;
    static constexpr uint32_t kFirstUnitBytes = kReadUnitBytes;
    static void begin(int) {}
};

// The document and the text rules that fill it.  Every read unit of the
// source ends a page; once the document is full nothing more is read.
// `Source` gives the blocks of a page, the size of the first read unit, and
// `begin`, which puts the source handle at the start of the text.
template <class TextRules, class Source>
class DocumentWriter {
  public:
    void begin(const ConvertOptions& options, int source_handle, OutputSink& out) {
        rules_.reset();
        document_.start(options.target_name, Source::kBlocksPerPage, out);
        Source::begin(source_handle);
    }
    uint32_t read_size(int index) const {
        return index == 0 ? Source::kFirstUnitBytes : kReadUnitBytes;
    }
    Feed feed(const uint8_t* p, const uint8_t* end, OutputSink&) {
        rules_.feed(p, end, document_);
        return document_.full() ? Feed::kTargetFull : Feed::kGoOn;
    }
    void end_block(bool, OutputSink&) { document_.end_read_unit(); }
    void finish(OutputSink&) { document_.finish(); }

  private:
    TextRules rules_;
    Document<OutputSink> document_;
};

template <class TextRules, class Source>
ConvertResult write_document(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<DocumentWriter<TextRules, Source>, EndOfSource::kEmptyRead,
                            EofMark::kNone>(source_handle, target_handle, options);
}

}  // namespace konva::multimate
