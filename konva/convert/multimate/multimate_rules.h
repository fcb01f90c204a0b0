// multimate_rules.h -- the text rules of the WordStar and ASCII sources of a
// Multimate document: resumable state machines that turn source bytes into
// content bytes (the WordStar 2000 source is read by ws2000_reader_rules.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/output_window.h"
#include "konva/convert/engine/plain_runs.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/wordstar/wordstar_codes.h"

namespace konva::multimate {

// The content byte of each WordStar print mode; underlining is a section of
// its own (kUnderlineOn to kUnderlineOff), read apart.
constexpr uint8_t kPrintModeCodes[wordstar::kPrintModes] = {kBold, 0, kSuperscript, kSubscript};

// The content byte of a WordStar print control other than underline, or 0.
constexpr uint8_t print_control_code(uint8_t b) {
    const int mode = wordstar::print_mode_of(b);
    return mode < 0 ? 0 : kPrintModeCodes[mode];
}

// ---------------------------------------------------------------- WordStar

class WordStarToMultimate {
  public:
    void reset() { *this = WordStarToMultimate{}; }

    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out);

  private:
    enum class State : uint8_t {
        kText,
        kIndent,           // counting the soft spaces of an indent
        kSoftLineFeed,     // the byte after a soft return is passed over
        kAfterSoftReturn,  // more soft returns, or the byte the blank goes before
        kAfterReturn,      // the byte after a hard return decides
        kDotLine,
        kUnderline,
    };

    // Inside a line, and all through an underlined section, characters and
    // blanks are written as text_byte and underline_byte write them, a run
    // at a time into the output's room; the soft spaces and print controls
    // between them are handled here as well.  Returns at the first byte
    // that needs the states below, or at `end`.
    template <class Window>
    const uint8_t* copy_line(const uint8_t* p, const uint8_t* end, Window& out);
    template <class Out>
    void text_byte(uint8_t b, Out& out);
    template <class Out>
    void underline_byte(uint8_t b, Out& out);
    void start_indent() {
        state_ = State::kIndent;
        soft_spaces_ = 1;
    }

    State state_ = State::kText;
    uint32_t column_ = 0;  // characters written since the last line break
    bool soft_return_ = false;
    bool indent_done_ = false;
    uint32_t soft_spaces_ = 0;
};

template <class Out>
void WordStarToMultimate::text_byte(uint8_t b, Out& out) {
    switch (b) {
        case wordstar::kSoftSpace:
            if (column_ == 0 && !indent_done_) start_indent();
            return;
        case wordstar::kSoftReturn:
            column_ = 0;
            soft_return_ = true;
            state_ = State::kSoftLineFeed;
            return;
        case 0x0D:
            state_ = State::kAfterReturn;
            return;
        case 0x0A:
        case wordstar::kSoftLineFeed:
            if (!soft_return_) out.put(kHardReturn);
            return;
        case wordstar::kDotCommand:
            if (column_ == 0) {
                state_ = State::kDotLine;
                return;
            }
            break;
        case wordstar::kSoftHyphen:
            return;
        default:
            break;
    }
    b &= 0x7F;
    if (b >= 0x20) {
        out.put(b);
        ++column_;
    } else if (b == 0x09) {
        out.put(kTab);
        column_ += 7;
    } else if (b == wordstar::kUnderlineControl) {
        out.put(kUnderlineOn, 2);
        state_ = State::kUnderline;
    } else if (uint8_t code = print_control_code(b); code != 0) {
        out.put(code);
    }
}

template <class Out>
void WordStarToMultimate::underline_byte(uint8_t b, Out& out) {
    if (b == wordstar::kSoftReturn) {
        out.put(uint8_t{0x20});
        return;
    }
    if (b == wordstar::kSoftSpace) return;
    b &= 0x7F;
    if (b >= 0x20) {
        out.put(b);
    } else if (b == wordstar::kUnderlineControl) {
        out.put(kUnderlineOff, 2);
        state_ = State::kText;
    } else if (b == 0x0D) {
        // The underline is closed before the hard return and opened again after it.
        out.put(kUnderlineOff, 2);
        out.put(kHardReturn);
        out.put(kUnderlineOn, 2);
        column_ = 0;
        indent_done_ = false;
    } else if (uint8_t code = print_control_code(b); code != 0) {
        out.put(code);
    }
}

template <class Window>
const uint8_t* WordStarToMultimate::copy_line(const uint8_t* p, const uint8_t* end, Window& out) {
    for (;;) {
        size_t room = out.kMostRoom;
        uint8_t* at = out.room(&room);
        size_t copied = 0;
        p = copy_clearing_bit7(
            p, end, [](auto c) { return ((c & 0x7F) >= 0x20) & (c != wordstar::kSoftSpace); }, at,
            room, &copied);
        out.advance(copied);
        if (state_ == State::kText) column_ += static_cast<uint32_t>(copied);
        if (p == end) return p;
        if (copied == room) continue;
        if (*p == wordstar::kSoftSpace) {
            ++p;
            continue;
        }
        const uint8_t b = *p & 0x7F;
        if (b == wordstar::kUnderlineControl) {
            ++p;
            if (state_ == State::kText) {
                out.put(kUnderlineOn, 2);
                state_ = State::kUnderline;
                continue;
            }
            out.put(kUnderlineOff, 2);
            state_ = State::kText;
            if (column_ == 0) return p;
            continue;
        }
        const uint8_t code = print_control_code(b);
        if (code == 0) return p;
        out.put(code);
        ++p;
    }
}

template <class Out>
void WordStarToMultimate::feed(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if ((state_ == State::kText && column_ != 0) || state_ == State::kUnderline) {
            p = copy_line(p, end, out);
            if (p == end) break;
        }
        uint8_t b = *p++;
        switch (state_) {
            case State::kText:
                text_byte(b, out);
                break;
            case State::kIndent:
                if (b == wordstar::kSoftSpace) {
                    ++soft_spaces_;
                    break;
                }
                column_ += soft_spaces_;
                for (uint32_t i = 0; i < (soft_spaces_ + 7) / 8; ++i)
                    out.put(kIndent);
                indent_done_ = true;
                state_ = State::kText;
                text_byte(b, out);
                break;
            case State::kSoftLineFeed:
                state_ = State::kAfterSoftReturn;
                break;
            case State::kAfterSoftReturn:
                if (b == wordstar::kSoftReturn) {
                    state_ = State::kSoftLineFeed;
                    break;
                }
                out.put(uint8_t{0x20});
                state_ = State::kText;
                text_byte(b, out);
                break;
            case State::kAfterReturn:
                soft_return_ = false;
                indent_done_ = false;
                if (b == wordstar::kSoftSpace) {
                    start_indent();
                    break;
                }
                column_ = 0;
                state_ = State::kText;
                text_byte(b, out);
                break;
            case State::kDotLine:
                if (b == 0x0A || b == wordstar::kSoftLineFeed) state_ = State::kText;
                break;
            case State::kUnderline:
                underline_byte(b, out);
                break;
        }
    }
}

// ---------------------------------------------------------------- ASCII

class AsciiToMultimate {
  public:
    void reset() { *this = AsciiToMultimate{}; }

    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out);

  private:
    enum class State : uint8_t {
        kText,
        kWord,         // after a printable character: everything from 0x20 up is copied
        kBlanks,       // counting a run of blanks
        kLineFeed,     // the byte after a carriage return is passed over
        kAfterReturn,  // the first byte of the next line decides
    };
    // What a run of blanks becomes, chosen at its first blank.
    enum class Run : uint8_t {
        kInLine,  // after a dropped control byte in a line with text
        kAsIs,    // the leading blanks of a paragraph's first line
        kIndent,  // the leading blanks of its second line
    };

    template <class Out>
    void text_byte(uint8_t b, Out& out);
    template <class Out>
    void end_run(Out& out);

    State state_ = State::kText;
    Run run_ = Run::kInLine;
    uint32_t run_length_ = 0;
    uint32_t text_count_ = 0;  // printable characters since the line break
    // 0 at a paragraph start, 1 once the leading blanks of its first line
    // were copied, 2 once an indent code was written.
    int indent_state_ = 0;
};

template <class Out>
void AsciiToMultimate::end_run(Out& out) {
    uint32_t n = run_length_;
    state_ = State::kText;
    switch (run_) {
        case Run::kInLine:
            if (n <= 2) {
                const uint8_t two[2] = {0x20, 0x20};
                out.put(two, 2);
            } else {
                for (uint32_t i = 0; i < (n + 6) / 7; ++i)
                    out.put(kTab);
            }
            break;
        case Run::kAsIs:
            indent_state_ = 1;  // its blanks went out as they came
            break;
        case Run::kIndent:
            for (uint32_t i = 0; i < (n + 6) / 7; ++i)
                out.put(kIndent);
            indent_state_ = 2;
            text_count_ = n;
            break;
    }
}

template <class Out>
void AsciiToMultimate::text_byte(uint8_t b, Out& out) {
    if (b > 0x20) {
        out.put(b);
        ++text_count_;
        state_ = State::kWord;
    } else if (b == 0x20) {
        if (text_count_ != 0) {
            run_ = Run::kInLine;
        } else if (indent_state_ == 0) {
            run_ = Run::kAsIs;
            out.put(uint8_t{0x20});
        } else if (indent_state_ == 1) {
            run_ = Run::kIndent;
        } else {
            return;  // further leading blanks of an indented paragraph
        }
        state_ = State::kBlanks;
        run_length_ = 1;
    } else if (b == 0x0D) {
        text_count_ = 0;
        state_ = State::kLineFeed;
    }
}

template <class Out>
void AsciiToMultimate::feed(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if (state_ == State::kWord) {
            // The rest of the word and what follows it up to a control byte
            // is copied a run at a time into the output's room, bit 7 cleared.
            size_t room = out.kMostRoom;
            uint8_t* at = out.room(&room);
            size_t copied = 0;
            p = copy_clearing_bit7(
                p, end, [](auto c) { return (c & 0x7F) >= 0x20; }, at, room, &copied);
            out.advance(copied);
            if (p == end || copied == room) continue;
            state_ = State::kText;  // a byte below 0x20 ends the run
        }
        uint8_t b = *p++ & 0x7F;
        switch (state_) {
            case State::kWord:
            case State::kText:
                text_byte(b, out);
                break;
            case State::kBlanks:
                if (b == 0x20) {
                    // Leading blanks that stay as they are go out at once, in
                    // the page of the read unit that holds them; the other
                    // runs are written once their length is known.
                    if (run_ == Run::kAsIs) out.put(uint8_t{0x20});
                    ++run_length_;
                    break;
                }
                end_run(out);
                text_byte(b, out);
                break;
            case State::kLineFeed:
                state_ = State::kAfterReturn;
                break;
            case State::kAfterReturn:
                state_ = State::kText;
                if (b == 0x0D) {
                    const uint8_t empty_line[2] = {kHardReturn, kHardReturn};
                    out.put(empty_line, 2);
                    text_count_ = 0;
                    indent_state_ = 0;
                    break;
                }
                if (b == 0x20 && indent_state_ != 2) out.put(kHardReturn);
                text_byte(b, out);
                break;
        }
    }
}

}  // namespace konva::multimate
