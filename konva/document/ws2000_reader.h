// ws2000_reader.h -- a WordStar 2000 document as document events.
//
// The text starts after the document header (see `ws2000_text_start`).  In
// it, as KONVA's WordStar 2000 readers read it (ws2000_format.h): 0x20 to
// 0x7D are text, 0x7E and bytes from 0x80 up are dropped, 0x0A ends a
// paragraph, and a code (0x7F, code byte, parameters, 0x7F) is a soft
// return, a print mode switched, a soft hyphen, or a horizontal space of so
// many soft spaces; other codes (a format line, centring) are left out.  A
// tab is followed by a horizontal-space code that gives its width, which is
// then part of the tab.  A soft return joined stands for a blank unless the
// line ends in a blank or a hyphen (a soft one too).
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/document/events.h"
#include "platform/byte_scan.h"

namespace konva::document {

// Where the text of a WordStar 2000 source starts, from its first bytes
// (`size` of them): after the header, the run of codes and line feeds at the
// start of the file that ends with the 'v' code and the format line
// directly after it.  0 for a source that does not start so (its text starts
// at once), and for a header cut short, whose codes are then read as codes.
size_t ws2000_text_start(const uint8_t* head, size_t size);

template <class Sink>
class Ws2000Reader {
  public:
    void reset() { *this = Ws2000Reader{}; }

    // Never stops early: 0x1A is a control byte like the others here.
    bool feed(const uint8_t* p, const uint8_t* end, Sink& sink);
    // A code still open at the end of the source gives nothing.
    void finish(Sink&) { state_ = State::kText; }

  private:
    enum class State : uint8_t {
        kText,
        kCodeByte,      // after the opening 0x7F
        kSkip,          // to the closing 0x7F
        kSpaceSkipOne,  // the byte after a horizontal-space code byte
        kSpaceValue,    // the parameter that gives its width
    };

    void code_byte(uint8_t b, Sink& sink);
    void toggle(Mode m, Sink& sink) {
        const int i = static_cast<int>(m);
        on_[i] = !on_[i];
        sink.mode(m, on_[i]);
    }

    State state_ = State::kText;
    bool after_tab_ = false;  // a horizontal space here is the tab's width
    bool space_of_tab_ = false;
    bool on_[kModes] = {};
    uint8_t last_ = 0;  // the last character of the line so far
};

template <class Sink>
void Ws2000Reader<Sink>::code_byte(uint8_t b, Sink& sink) {
    state_ = State::kSkip;
    const bool tab_width = after_tab_;
    after_tab_ = false;
    switch (b) {
        case ws2000::kCodeMark:  // an empty code
            state_ = State::kText;
            return;
        case ws2000::kSoftReturn:
            sink.line_end(last_ == ' ' || last_ == '-' ? LineEnd::kSoft : LineEnd::kSoftSpaced);
            last_ = 0;
            return;
        case ws2000::kSoftHyphen:
            sink.soft_hyphen();
            last_ = '-';  // dropped where the lines are joined: no blank there
            return;
        case ws2000::kHorizontalSpace:
            space_of_tab_ = tab_width;
            state_ = State::kSpaceSkipOne;
            return;
        default:
            for (int m = 0; m < wordstar::kPrintModes; ++m) {
                if (ws2000::kPrintModeCodes[m] == b) {
                    toggle(mode_of(static_cast<wordstar::PrintMode>(m)), sink);
                }
            }
            return;
    }
}

template <class Sink>
bool Ws2000Reader<Sink>::feed(const uint8_t* p, const uint8_t* end, Sink& sink) {
    while (p < end) {
        if (state_ == State::kText) {
            const uint8_t* run = p;
            p = scan::skip_plain(p, end, [](auto b) { return (b >= 0x20) & (b <= 0x7D); });
            if (p != run) {
                sink.text(run, static_cast<size_t>(p - run));
                last_ = p[-1];
                after_tab_ = false;
            }
            if (p == end) return true;
        }
        const uint8_t b = *p++;
        switch (state_) {
            case State::kText:
                if (b == ws2000::kCodeMark) {
                    state_ = State::kCodeByte;
                    break;
                }
                after_tab_ = false;
                if (b == 0x0A) {
                    sink.line_end(LineEnd::kHard);
                    last_ = 0;
                } else if (b == 0x09) {
                    sink.tab();
                    after_tab_ = true;
                    last_ = ' ';
                }
                break;
            case State::kCodeByte:
                code_byte(b, sink);
                break;
            case State::kSkip:
                if (b == ws2000::kCodeMark) state_ = State::kText;
                break;
            case State::kSpaceSkipOne:
                state_ = b == ws2000::kCodeMark ? State::kText : State::kSpaceValue;
                break;
            case State::kSpaceValue:
                if (b == ws2000::kCodeMark) {
                    state_ = State::kText;
                    break;
                }
                if (!space_of_tab_) {
                    for (int n = ws2000::horizontal_space_count(b); n > 0; --n)
                        sink.soft_space();
                }
                state_ = State::kSkip;
                break;
        }
    }
    return true;
}

}  // namespace konva::document
