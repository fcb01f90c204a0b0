// ascii_reader.h -- plain text as document events.
//
// Bytes from 0x80 up are characters of code page 437.  A line ends with CR
// LF, LF or CR alone.  As KONVA's ASCII to WordStar converter reads it, a
// paragraph is a run of lines: the line break before an empty line or before
// an indented one (a blank or a tab first) ends the paragraph, and so does
// an empty line's own; every other break is soft, and joined it stands for a
// blank unless the line already ends in a blank or a hyphen.  A form feed is
// a page break, a tab a tab, 0x1A the end of the text; other control bytes
// and DEL are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/document/events.h"
#include "platform/byte_scan.h"

namespace konva::document {

template <class Sink>
class AsciiReader {
  public:
    void reset() { *this = AsciiReader{}; }

    // False once the end-of-file mark has been read.
    bool feed(const uint8_t* p, const uint8_t* end, Sink& sink);
    // A line break still waiting for the next line ends the last paragraph.
    void finish(Sink& sink) {
        if (state_ != State::kText) sink.line_end(LineEnd::kHard);
        state_ = State::kText;
    }

  private:
    enum class State : uint8_t {
        kText,
        kAfterReturn,  // a line feed directly after CR belongs to it
        kBreak,        // a line break whose kind the next line decides
    };

    State state_ = State::kText;
    bool line_blank_ = true;  // nothing but blanks and tabs since the line began
    uint8_t last_ = 0;        // the line's last character so far
};

template <class Sink>
bool AsciiReader<Sink>::feed(const uint8_t* p, const uint8_t* end, Sink& sink) {
    while (p < end) {
        if (state_ == State::kText) {
            const uint8_t* run = p;
            p = scan::skip_plain(p, end, [](auto b) { return (b >= 0x20) & (b != 0x7F); });
            if (p != run) {
                sink.text(run, static_cast<size_t>(p - run));
                last_ = p[-1];
                if (line_blank_) {
                    line_blank_ = scan::skip_plain(run, p, [](auto b) { return b == 0x20; }) == p;
                }
            }
            if (p == end) return true;
        }
        const uint8_t b = *p;
        if (state_ == State::kAfterReturn) {
            state_ = State::kBreak;
            if (b == 0x0A) {
                ++p;
                continue;
            }
        }
        if (state_ == State::kBreak) {
            const bool next_starts_paragraph =
                b == 0x0D || b == 0x0A || b == ' ' || b == '\t' || b == 0x0C || b == kEndOfFileMark;
            LineEnd kind = LineEnd::kHard;
            if (!line_blank_ && !next_starts_paragraph) {
                kind = last_ == ' ' || last_ == '-' ? LineEnd::kSoft : LineEnd::kSoftSpaced;
            }
            sink.line_end(kind);
            state_ = State::kText;
            line_blank_ = true;
            last_ = 0;
        }
        ++p;
        switch (b) {
            case 0x0D:
                state_ = State::kAfterReturn;
                break;
            case 0x0A:
                state_ = State::kBreak;
                break;
            case 0x09:
                sink.tab();
                last_ = ' ';
                break;
            case 0x0C:
                sink.page_break();
                break;
            case kEndOfFileMark:
                return false;
            default:
                if (b >= 0x20 && b != 0x7F) {
                    // The first byte of a line after a break.
                    sink.text(&b, 1);
                    last_ = b;
                    if (b != ' ') line_blank_ = false;
                }
                break;
        }
    }
    return true;
}

}  // namespace konva::document
