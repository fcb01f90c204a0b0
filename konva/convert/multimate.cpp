// multimate.cpp -- the Multimate document writers: a source's text rules
// (multimate_rules.h, or the WordStar 2000 reader) write content bytes into
// the page and block layout of multimate_layout.h, on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/multimate_layout.h"
#include "konva/convert/multimate_rules.h"
#include "konva/convert/ws2000_reader_rules.h"
#include "konva/convert/ws2000_source.h"
#include "konva/menus/state.h"
#include "konva/screen/screen.h"

namespace konva {

namespace {

// The first read unit of a WordStar 2000 source, after its header.
constexpr uint32_t kFirstWs2000UnitBytes = 1280;

enum class Source { kWordStar, kAscii, kWs2000 };

template <class Rules, Source From>
class MultimateWriter final : public BlockConverter {
  public:
    MultimateWriter() : BlockConverter(EndOfSource::kEmptyRead, false) {}

    void begin(OutputSink& out) override {
        rules_.reset();
        document_.start(state.target_name.text,
                        From == Source::kWs2000 ? multimate::kWs2000BlocksPerPage
                                                : multimate::kTextBlocksPerPage,
                        out);
        if (From == Source::kWs2000) ws2000::skip_header(state.source_handle);
    }
    uint32_t read_size(int index) override {
        return From == Source::kWs2000 && index == 0 ? kFirstWs2000UnitBytes : kReadUnitBytes;
    }
    // Once the document is full nothing more of the source is read.
    bool feed(const SourceBlock& block, OutputSink&) override {
        rules_.feed(block.data, block.data + block.size, document_);
        return !document_.full();
    }
    // Every read unit ends a page.
    void end_block(bool, OutputSink&) override { document_.end_read_unit(); }
    void finish(OutputSink&) override { document_.finish(); }

    bool text_left_out() const { return document_.full(); }

  private:
    Rules rules_;
    multimate::Document<OutputSink> document_;
};

MultimateWriter<multimate::WordStarToMultimate, Source::kWordStar> wordstar_to_multimate_converter;
MultimateWriter<multimate::AsciiToMultimate, Source::kAscii> ascii_to_multimate_converter;
MultimateWriter<ws2000::ToMultimate, Source::kWs2000> ws2000_to_multimate_converter;

// Row 24 is free while the closing question is asked on row 23.
constexpr int kNoticeRow = 24;

template <class Writer>
ConvertResult run_multimate(Writer& writer) {
    ConvertResult result = run_conversion(writer);
    if (result == ConvertResult::kDone && writer.text_left_out()) {
        write_at(kNoticeRow, 0,
                 "Multimate document full (48 pages, 128 blocks): the rest was not converted.");
    }
    return result;
}

}  // namespace

ConvertResult wordstar_to_multimate() {
    return run_multimate(wordstar_to_multimate_converter);
}

ConvertResult ascii_to_multimate() {
    return run_multimate(ascii_to_multimate_converter);
}

ConvertResult ws2000_to_multimate() {
    return run_multimate(ws2000_to_multimate_converter);
}

}  // namespace konva
