// text_writer.h -- the document as UTF-8 text: a paragraph is one line (or
// its lines are kept, by option), a page break is a form feed, print modes
// leave no trace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/document/characters.h"
#include "konva/document/events.h"
#include "konva/document/text_copy.h"
#include "konva/document/writer_flow.h"

namespace konva::document {

template <class Out>
class TextWriter {
  public:
    void begin(const FlowOptions& options, Out& out) {
        flow_.reset(options);
        out_ = &out;
        tables_ = &character_tables();
        written_ = false;
        at_line_start_ = true;
    }

    void text(const uint8_t* p, size_t n) { copy<false>(p, n); }
    void marked_text(const uint8_t* p, size_t n) { copy<true>(p, n); }

    void line_end(LineEnd kind) {
        if (flow_.hidden) return;
        if (flow_.stays(kind)) {
            settle(HyphenAt::kLineEnd);
            put('\n');
            at_line_start_ = true;
            return;
        }
        settle(HyphenAt::kJoinedEnd);
        if (kind == LineEnd::kSoftSpaced) put(' ');
    }
    void tab() { character('\t'); }
    void soft_space() { character(' '); }
    void soft_hyphen() { flow_.hold_soft_hyphen(); }
    void page_break() {
        settle(HyphenAt::kLineEnd);
        character('\f');
    }
    void mode(Mode, bool) {}
    void begin_dot_line(DotKind) { flow_.begin_dot_line(); }
    void end_dot_line() {
        if (flow_.end_dot_line()) line_end(LineEnd::kHard);
    }
    void end() {
        settle(HyphenAt::kLineEnd);
        // A text file ends with a line end.
        if (written_ && !at_line_start_) put('\n');
    }

  private:
    template <bool kClear>
    void copy(const uint8_t* p, size_t n) {
        if (flow_.hidden) return;
        settle(HyphenAt::kInsideLine);
        written_ = true;
        at_line_start_ = false;
        const CharacterTables& t = *tables_;
        copy_text<kClear, 3>(
            *out_, p, n, [](auto b) { return b >= 0x80; },
            [&t](uint8_t b, uint8_t* o) { return put_utf8(t, b, o); });
    }
    void character(uint8_t c) {
        if (flow_.hidden) return;
        settle(HyphenAt::kInsideLine);
        put(c);
        written_ = true;
        at_line_start_ = false;
    }
    void put(uint8_t c) { out_->put(c); }
    // A waiting soft hyphen is printed only where a line ends.
    void settle(HyphenAt at) {
        if (flow_.take_soft_hyphen() && at == HyphenAt::kLineEnd) put('-');
    }

    Flow flow_;
    Out* out_ = nullptr;
    const CharacterTables* tables_ = nullptr;
    bool written_ = false;
    bool at_line_start_ = true;
};

}  // namespace konva::document
