// ws2000_writer.cpp -- the WordStar 2000 writers: the document header, then
// the text rules of ws2000_writer_rules.h run on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/ws2000_format.h"
#include "konva/convert/ws2000_writer_rules.h"
#include "konva/menus/state.h"

namespace konva {

namespace {

// The header goes out in one write before the source is read.
template <class Rules, size_t HeaderBytes>
class Ws2000Writer final : public BlockConverter {
  public:
    Ws2000Writer() : BlockConverter(EndOfSource::kEmptyRead, false) {}
    void begin(OutputSink& out) override {
        rules_.reset();
        out.put(ws2000::kHeader.data(), HeaderBytes);
    }
    bool feed(const SourceBlock& block, OutputSink& out) override {
        rules_.feed(block.data, block.data + block.size, out);
        return true;
    }

  private:
    Rules rules_;
};

Ws2000Writer<ws2000::WordStarToWs2000, ws2000::kHeaderBytes> wordstar_to_ws2000_converter;
Ws2000Writer<ws2000::AsciiToWs2000, ws2000::kShortHeaderBytes> ascii_to_ws2000_converter;

}  // namespace

ConvertResult wordstar_to_ws2000() {
    return run_conversion(wordstar_to_ws2000_converter);
}

ConvertResult ascii_to_ws2000() {
    return run_conversion(ascii_to_ws2000_converter);
}

}  // namespace konva
