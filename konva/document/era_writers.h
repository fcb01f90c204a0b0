// era_writers.h -- the document written in the formats of the time that the
// conversion table has no converter into from some sources: Sidekick,
// WordStar 2000 and Multimate.  Each writes what the table's own writer of
// that format writes for the same document, with the codes of the format's
// code table; what the format cannot hold (a character above 0x7F, a print
// mode it has no code for) is written as the nearest thing it has or left
// out, as each writer says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/document/characters.h"
#include "konva/document/events.h"

namespace konva::document {

// ---------------------------------------------------------------- Sidekick

// Sidekick notepad text as KONVA's WordStar to Sidekick converter writes it:
// ASCII only (the bit 7 of a byte is WordStar's mark, read so again), lines
// ended by CR LF, soft returns and soft spaces of WordStar, tabs as blanks to
// the next column of 8, the print modes as WordStar's print controls, a page
// break as a .pa line, an end-of-file mark at the end.  A paragraph longer
// than a line of the notepad is broken after a blank once 64 characters are
// on the line, with a soft return.
template <class Out>
class SidekickWriter {
  public:
    static constexpr unsigned kWrapColumn = 64;

    void begin(Out& out) {
        out_ = &out;
        column_ = 0;
        dot_line_ = false;
    }

    void text(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            character(ascii_likeness(p[i]));
    }
    void marked_text(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            character(static_cast<uint8_t>(p[i] & 0x7F));
    }
    void line_end(LineEnd kind) {
        if (kind == LineEnd::kHard) {
            put(0x0D);
        } else {
            if (kind == LineEnd::kSoftSpaced) put(' ');
            put(wordstar::kSoftReturn);
        }
        put(0x0A);
        column_ = 0;
    }
    void tab() {
        do {
            put(' ');
        } while (++column_ % 8 != 0);
    }
    void soft_space() {
        put(wordstar::kSoftSpace);
        ++column_;
    }
    void soft_hyphen() { put(wordstar::kSoftHyphen); }
    void page_break() {
        if (column_ != 0) line_end(LineEnd::kHard);
        const uint8_t line[5] = {'.', 'p', 'a', 0x0D, 0x0A};
        out_->put(line, sizeof line);
    }
    void mode(Mode m, bool) { put(control_of(m)); }
    // A dot-command line is one in Sidekick too.
    void begin_dot_line(DotKind) { dot_line_ = true; }
    void end_dot_line() {
        line_end(LineEnd::kHard);
        dot_line_ = false;
    }
    void end() { put(kEndOfFileMark); }

  private:
    void put(uint8_t b) { out_->put(b); }
    void character(uint8_t c) {
        // A '.' at the start of a line would make it a dot command: a soft
        // space before it keeps it text.
        if (c == '.' && column_ == 0 && !dot_line_) soft_space();
        put(c);
        ++column_;
        if (c == ' ' && column_ > kWrapColumn && !dot_line_) {
            const uint8_t soft_return[2] = {wordstar::kSoftReturn, 0x0A};
            out_->put(soft_return, 2);
            column_ = 0;
        }
    }

    Out* out_ = nullptr;
    unsigned column_ = 0;
    bool dot_line_ = false;
};

// ---------------------------------------------------------------- WordStar 2000

// A WordStar 2000 document as KONVA's WordStar to WordStar 2000 converter
// writes one: the whole header, then the text with 0x0A for a hard return
// and codes for soft returns, soft hyphens, tabs and the four print modes of
// the format.  Italic, strike-out and double strike have no code in it and
// are left out, and so are page breaks and dot-command lines, as the
// converter leaves them out.
template <class Out>
class Ws2000Writer {
  public:
    void begin(Out& out) {
        out_ = &out;
        hidden_ = false;
        out.put(ws2000::kHeader.data(), ws2000::kHeaderBytes);
    }

    void text(const uint8_t* p, size_t n) {
        if (!hidden_) out_->put(p, n);
    }
    void marked_text(const uint8_t* p, size_t n) {
        if (hidden_) return;
        for (size_t i = 0; i < n; ++i)
            out_->put(static_cast<uint8_t>(p[i] & 0x7F));
    }
    void line_end(LineEnd kind) {
        if (hidden_) return;
        if (kind == LineEnd::kHard) {
            out_->put(uint8_t{0x0A});
            return;
        }
        if (kind == LineEnd::kSoftSpaced) out_->put(uint8_t{' '});
        code(ws2000::kSoftReturn);
    }
    void tab() {
        if (!hidden_) out_->put(ws2000::kTabCode.data(), ws2000::kTabCode.size());
    }
    void soft_space() {
        if (!hidden_) out_->put(uint8_t{' '});
    }
    void soft_hyphen() {
        if (!hidden_) code(ws2000::kSoftHyphen);
    }
    void page_break() {}
    void mode(Mode m, bool) {
        const int i = static_cast<int>(m);
        if (i < wordstar::kPrintModes) code(ws2000::kPrintModeCodes[i]);
    }
    void begin_dot_line(DotKind) { hidden_ = true; }
    void end_dot_line() { hidden_ = false; }
    void end() {}

  private:
    void code(uint8_t code_byte) {
        const uint8_t bytes[3] = {ws2000::kCodeMark, code_byte, ws2000::kCodeMark};
        out_->put(bytes, 3);
    }

    Out* out_ = nullptr;
    bool hidden_ = false;
};

// ---------------------------------------------------------------- Multimate

// A Multimate document in the layout of multimate_layout.h, its content as
// KONVA's WordStar to Multimate converter writes it: ASCII text, 0xAE for a
// hard return, a blank for a soft one, 0xAF for a tab, the bold,
// superscript and subscript codes, underlining as a section closed around
// every hard return.  A page break ends the page.  Soft spaces and soft
// hyphens are dropped as that converter drops them, and so are dot-command
// lines and the modes Multimate has no code for.  `Out` is the file, as
// multimate::Document takes it.
template <class Out>
class MultimateWriter {
  public:
    void begin(const char* document_name, Out& out) {
        document_.start(document_name, multimate::kTextBlocksPerPage, out);
        underline_ = hidden_ = false;
    }

    void text(const uint8_t* p, size_t n) {
        if (hidden_) return;
        for (size_t i = 0; i < n; ++i)
            document_.put(ascii_likeness(p[i]));
    }
    void marked_text(const uint8_t* p, size_t n) {
        if (hidden_) return;
        for (size_t i = 0; i < n; ++i)
            document_.put(static_cast<uint8_t>(p[i] & 0x7F));
    }
    void line_end(LineEnd kind) {
        if (hidden_) return;
        if (kind != LineEnd::kHard) {
            if (kind == LineEnd::kSoftSpaced) document_.put(uint8_t{' '});
            return;
        }
        if (underline_) document_.put(multimate::kUnderlineOff, 2);
        document_.put(multimate::kHardReturn);
        if (underline_) document_.put(multimate::kUnderlineOn, 2);
    }
    void tab() {
        if (!hidden_) document_.put(multimate::kTab);
    }
    void soft_space() {}
    void soft_hyphen() {}
    void page_break() { document_.end_read_unit(); }
    void mode(Mode m, bool on) {
        switch (m) {
            case Mode::kBold:
                document_.put(multimate::kBold);
                break;
            case Mode::kSuperscript:
                document_.put(multimate::kSuperscript);
                break;
            case Mode::kSubscript:
                document_.put(multimate::kSubscript);
                break;
            case Mode::kUnderline:
                document_.put(on ? multimate::kUnderlineOn : multimate::kUnderlineOff, 2);
                underline_ = on;
                break;
            default:
                break;
        }
    }
    void begin_dot_line(DotKind) { hidden_ = true; }
    void end_dot_line() { hidden_ = false; }
    void end() {
        if (underline_) document_.put(multimate::kUnderlineOff, 2);
        document_.end_read_unit();
    }

    // Writes the tables at the front of the file: false after a short write.
    bool finish() { return document_.finish(); }
    bool full() const { return document_.full(); }

  private:
    multimate::Document<Out> document_;
    bool underline_ = false;
    bool hidden_ = false;
};

}  // namespace konva::document
