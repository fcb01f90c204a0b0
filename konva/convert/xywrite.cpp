// xywrite.cpp -- the Xywrite converters: the byte rules of xywrite_rules.h
// run on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/xywrite_rules.h"
#include "konva/menus/state.h"

namespace konva {

namespace {

// Adapts the WordStar-to-Xywrite byte rules to the block engine. It is the one converter here that
// needs a setting: the tab width, which decides how runs of blanks become tabs.
class WordStarToXywrite final : public BlockConverter {
  public:
    WordStarToXywrite() : BlockConverter(EndOfSource::kShortRead, true) {}
    // The width is read as each conversion begins, not when the static object is built, so a width
    // changed in between takes effect.
    void begin(OutputSink&) override { rules_.reset(state.tab_width); }
    bool feed(const SourceBlock& block, OutputSink& out) override {
        rules_.feed(block.data, block.data + block.size, out);
        // No byte ends this source early, so the answer is fixed; the two readers below pass on
        // the answer of their rules instead.
        return true;
    }

  private:
    xywrite::WordStarToXywrite rules_;
};

class AsciiToXywrite final : public BlockConverter {
  public:
    AsciiToXywrite() : BlockConverter(EndOfSource::kEmptyRead, false) {}
    void begin(OutputSink&) override { rules_.reset(); }
    bool feed(const SourceBlock& block, OutputSink& out) override {
        rules_.feed(block.data, block.data + block.size, out);
        return true;
    }

  private:
    xywrite::AsciiToXywrite rules_;
};

// The two readers stop at the end-of-file mark of the source; only the ASCII
// one writes a mark of its own.
template <class Rules, EndOfSource End, bool EofMark>
class XywriteReader final : public BlockConverter {
  public:
    XywriteReader() : BlockConverter(End, EofMark) {}
    void begin(OutputSink&) override { rules_.reset(); }
    bool feed(const SourceBlock& block, OutputSink& out) override {
        // False once the rules meet the end-of-file mark, even inside an embedded command.
        return rules_.feed(block.data, block.data + block.size, out);
    }

  private:
    Rules rules_;
};

// These four objects outlive a single conversion, so the reset in begin() is what keeps open
// modes, a wrap state or a half-read line break out of the next document.
WordStarToXywrite wordstar_to_xywrite_converter;
AsciiToXywrite ascii_to_xywrite_converter;
XywriteReader<xywrite::XywriteToWordStar, EndOfSource::kEmptyRead, false>
    xywrite_to_wordstar_converter;
XywriteReader<xywrite::XywriteToAscii, EndOfSource::kShortRead, true> xywrite_to_ascii_converter;

}  // namespace

ConvertResult wordstar_to_xywrite() {
    return run_conversion(wordstar_to_xywrite_converter);
}

ConvertResult xywrite_to_wordstar() {
    return run_conversion(xywrite_to_wordstar_converter);
}

ConvertResult ascii_to_xywrite() {
    return run_conversion(ascii_to_xywrite_converter);
}

ConvertResult xywrite_to_ascii() {
    return run_conversion(xywrite_to_ascii_converter);
}

}  // namespace konva
