// ws2000_reader.cpp -- the WordStar 2000 readers: the reading rules of
// ws2000_reader_rules.h run on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/ws2000_reader_rules.h"
#include "konva/convert/ws2000_source.h"
#include "konva/menus/state.h"

namespace konva {

namespace {

template <class Rules, EndOfSource End, bool EofMark, bool FindStart>
class Ws2000Reader final : public BlockConverter {
  public:
    Ws2000Reader() : BlockConverter(End, EofMark) {}
    void begin(OutputSink&) override {
        rules_.reset(FindStart);
        // The others pass over the header before the first read.
        if (!FindStart) ws2000::skip_header(state.source_handle);
    }
    bool feed(const SourceBlock& block, OutputSink& out) override {
        rules_.feed(block.data, block.data + block.size, out);
        return true;
    }

  private:
    Rules rules_;
};

// The ASCII reader finds the start of the text in the first block itself.
Ws2000Reader<ws2000::ToWordStar, EndOfSource::kEmptyRead, false, false>
    ws2000_to_wordstar_converter;
Ws2000Reader<ws2000::ToAscii, EndOfSource::kEmptyRead, false, true> ws2000_to_ascii_converter;
Ws2000Reader<ws2000::ToXywrite, EndOfSource::kShortRead, true, false> ws2000_to_xywrite_converter;

}  // namespace

ConvertResult ws2000_to_wordstar() {
    return run_conversion(ws2000_to_wordstar_converter);
}

ConvertResult ws2000_to_ascii() {
    return run_conversion(ws2000_to_ascii_converter);
}

ConvertResult ws2000_to_xywrite() {
    return run_conversion(ws2000_to_xywrite_converter);
}

}  // namespace konva
