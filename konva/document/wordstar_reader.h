// wordstar_reader.h -- a WordStar document as document events.  Also reads
// Sidekick notepad text, which is what KONVA's WordStar to Sidekick converter
// writes: WordStar's own bytes with no formatting bit on the letters.
//
// Bit 7 on a character is WordStar's formatting mark (wordstar_codes.h):
// 0x8D is a soft return, 0xA0 a soft space, and on every other byte it is
// cleared.  A line whose first character is '.' is a dot command; ".pa" is a
// page break.  A soft return joined stands for a blank unless the line ends
// in a blank or a hyphen (WordStar keeps the blank before most of its soft
// returns, but not all: a word that filled the line has none after it).
// The print controls switch their modes on and off.  0x1A, the
// DOS end-of-file mark, ends the text (what follows it is the padding of the
// last record).  Control bytes without a meaning here, NUL among them, are
// dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "konva/document/events.h"
#include "platform/byte_scan.h"

namespace konva::document {

template <class Sink>
class WordStarReader {
  public:
    void reset() { *this = WordStarReader{}; }

    // False once the end-of-file mark has been read: nothing after it is text.
    bool feed(const uint8_t* p, const uint8_t* end, Sink& sink);
    // At the end of the source: a dot-command line still being read ends.
    void finish(Sink& sink) {
        if (state_ == State::kDotStart) decide_dot_line(sink);
        if (state_ == State::kDotText) sink.end_dot_line();
        state_ = State::kText;
    }

  private:
    enum class State : uint8_t {
        kText,
        kAfterReturn,  // a line feed directly after a carriage return belongs to it
        kDotStart,     // the first characters of a dot command, read to know what it is
        kDotText,      // the rest of a dot-command line, given as text
        kDotSkip,      // the rest of a page-break line, passed over
    };
    static constexpr int kDotLookahead = 3;

    static bool plain(uint8_t b) {
        const uint8_t c = b & 0x7F;
        return c >= 0x20 && c != 0x7F && b != wordstar::kSoftSpace;
    }
    // One byte of the text that is not plain (or the first of a line).
    // False at the end-of-file mark.
    bool text_byte(uint8_t b, Sink& sink);
    // At the end of a line (hard or soft) or of a dot-command line.
    void line_ended(bool carriage_return) {
        line_start_ = true;
        last_ = 0;
        state_ = carriage_return ? State::kAfterReturn : State::kText;
    }
    void decide_dot_line(Sink& sink);
    void toggle(int mode, Sink& sink) {
        on_[mode] = !on_[mode];
        sink.mode(static_cast<Mode>(mode), on_[mode]);
    }

    // How a soft return here joins the lines: directly after a blank, a
    // hyphen (a soft one is then dropped) or nothing, else with a blank.
    LineEnd soft_return() const {
        return last_ == 0 || last_ == ' ' || last_ == '-' ? LineEnd::kSoft : LineEnd::kSoftSpaced;
    }

    State state_ = State::kText;
    bool line_start_ = true;
    // The last character of the line so far (bit 7 cleared; a tab or a soft
    // space is a blank, a soft hyphen a hyphen), 0 for none.
    uint8_t last_ = 0;
    bool on_[kModes] = {};
    uint8_t dot_[kDotLookahead] = {};  // after the '.', bit 7 cleared
    int dot_length_ = 0;
};

template <class Sink>
void WordStarReader<Sink>::decide_dot_line(Sink& sink) {
    auto lower = [this](int i) { return static_cast<uint8_t>(dot_[i] | 0x20); };
    auto word_ends = [this](int i) {
        return dot_length_ <= i || dot_[i] == ' ' || dot_[i] == '\t';
    };
    if (dot_length_ >= 2 && lower(0) == 'p' && lower(1) == 'a' && word_ends(2)) {
        sink.page_break();
        state_ = State::kDotSkip;
        return;
    }
    const bool comment = (dot_length_ >= 1 && dot_[0] == '.') ||
                         (dot_length_ >= 2 && lower(0) == 'i' && lower(1) == 'g' && word_ends(2));
    sink.begin_dot_line(comment ? DotKind::kComment : DotKind::kCommand);
    const uint8_t dot = '.';
    sink.text(&dot, 1);
    for (int i = 0; i < dot_length_; ++i) {
        if (dot_[i] == '\t') {
            sink.tab();
        } else {
            sink.text(&dot_[i], 1);
        }
    }
    state_ = State::kDotText;
}

template <class Sink>
bool WordStarReader<Sink>::text_byte(uint8_t b, Sink& sink) {
    if (line_start_) {
        line_start_ = false;
        if ((b & 0x7F) == wordstar::kDotCommand) {
            state_ = State::kDotStart;
            dot_length_ = 0;
            return true;
        }
        if (plain(b)) {
            sink.marked_text(&b, 1);
            last_ = b & 0x7F;
            return true;
        }
    }
    if (b == wordstar::kSoftReturn) {
        sink.line_end(soft_return());
        line_ended(true);
        return true;
    }
    if (b == wordstar::kSoftSpace) {
        sink.soft_space();
        last_ = ' ';
        return true;
    }
    if (b == kEndOfFileMark) return false;
    const uint8_t c = b & 0x7F;
    switch (c) {
        case 0x0D:
            sink.line_end(LineEnd::kHard);
            line_ended(true);
            return true;
        case 0x0A:  // a line feed on its own
            sink.line_end(LineEnd::kHard);
            line_ended(false);
            return true;
        case 0x09:
            sink.tab();
            last_ = ' ';
            return true;
        case 0x0C:  // a form feed
            sink.page_break();
            return true;
        case wordstar::kSoftHyphen:
            sink.soft_hyphen();
            last_ = '-';
            return true;
        default:
            if (int mode = mode_of_control(c); mode >= 0) toggle(mode, sink);
            return true;
    }
}

template <class Sink>
bool WordStarReader<Sink>::feed(const uint8_t* p, const uint8_t* end, Sink& sink) {
    while (p < end) {
        switch (state_) {
            case State::kText: {
                if (!line_start_) {
                    const uint8_t* run = p;
                    p = scan::skip_plain(p, end, [](auto b) {
                        const auto c = b & 0x7F;
                        return (c >= 0x20) & (c != 0x7F) & (b != wordstar::kSoftSpace);
                    });
                    if (p != run) {
                        sink.marked_text(run, static_cast<size_t>(p - run));
                        last_ = p[-1] & 0x7F;
                    }
                    if (p == end) return true;
                }
                if (!text_byte(*p++, sink)) return false;
                break;
            }
            case State::kAfterReturn:
                state_ = State::kText;
                if ((*p & 0x7F) == 0x0A) ++p;
                break;
            case State::kDotStart: {
                const uint8_t b = *p;
                const uint8_t c = b & 0x7F;
                if (c == 0x0D || c == 0x0A || b == kEndOfFileMark) {
                    decide_dot_line(sink);
                    break;  // the line end is read as the end of the dot line
                }
                ++p;
                if ((c >= 0x20 && c != 0x7F) || c == '\t') dot_[dot_length_++] = c;
                if (dot_length_ == kDotLookahead) decide_dot_line(sink);
                break;
            }
            case State::kDotText:
            case State::kDotSkip: {
                const bool shown = state_ == State::kDotText;
                const uint8_t* run = p;
                p = scan::skip_plain(p, end, [](auto b) {
                    const auto c = b & 0x7F;
                    return (c >= 0x20) & (c != 0x7F);
                });
                if (shown && p != run) sink.marked_text(run, static_cast<size_t>(p - run));
                if (p == end) return true;
                const uint8_t b = *p++;
                const uint8_t c = b & 0x7F;
                if (c == 0x0D || c == 0x0A || b == kEndOfFileMark) {
                    if (shown) sink.end_dot_line();
                    if (b == kEndOfFileMark) {
                        state_ = State::kText;
                        return false;
                    }
                    line_ended(c == 0x0D);
                } else if (c == '\t' && shown) {
                    sink.tab();
                }
                break;
            }
        }
    }
    return true;
}

}  // namespace konva::document
