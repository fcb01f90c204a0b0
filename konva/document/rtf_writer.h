// rtf_writer.h -- the document as RTF, as word processors of today open it:
// \par for every hard line end, the print modes as character formatting,
// \page for a page break, every character beyond ASCII as a \u escape.
// '\', '{' and '}' of the text are escaped, so every byte of the source is
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "konva/document/characters.h"
#include "konva/document/events.h"
#include "konva/document/text_copy.h"
#include "konva/document/writer_flow.h"

namespace konva::document {

namespace rtf {

// "\\uN\\'3f": the character, and '?' for a reader that cannot show it, as a
// hex escape (a plain '?' after the number is taken for part of the control
// word by some readers, which then pass over the character after it).
inline uint8_t* put_unicode(uint16_t unicode, uint8_t* o) {
    char spelled[16];
    const int length =
        std::snprintf(spelled, sizeof spelled, "\\u%d\\'3f", static_cast<int>(unicode));
    std::memcpy(o, spelled, static_cast<size_t>(length));
    return o + length;
}

// Writes the UTF-8 bytes `name` as RTF text: characters beyond ASCII as \u
// escapes (those beyond the first 65536 as their two UTF-16 halves), bytes
// that are not UTF-8 as U+FFFD, control characters as blanks.
template <class Out>
void put_name(Out& out, const char* name) {
    for_each_utf8_character(name, [&out](const uint8_t* p, size_t length) {
        uint8_t spelled[40];
        uint8_t* o = spelled;
        const uint8_t b = *p;
        if (length == 0) {
            o = put_unicode(0xFFFD, o);
        } else if (length == 1) {
            if (b == '\\' || b == '{' || b == '}') *o++ = '\\';
            *o++ = b < 0x20 || b == 0x7F ? ' ' : b;
        } else {
            char32_t c = b & (0x7F >> length);
            for (size_t i = 1; i < length; ++i)
                c = (c << 6) | (p[i] & 0x3F);
            if (c >= 0x10000) {
                c -= 0x10000;
                o = put_unicode(static_cast<uint16_t>(0xD800 + (c >> 10)), o);
                o = put_unicode(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)), o);
            } else {
                o = put_unicode(static_cast<uint16_t>(c), o);
            }
        }
        out.put(spelled, static_cast<size_t>(o - spelled));
    });
}

}  // namespace rtf

template <class Out>
class RtfWriter {
  public:
    void begin(const FlowOptions& options, const char* title, Out& out) {
        flow_.reset(options);
        out_ = &out;
        tables_ = &character_tables();
        wanted_ = shown_ = outer_ = Face{};
        super_last_ = false;
        for (bool& on : on_)
            on = false;
        dirty_ = false;
        put_literal(out,
                    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                    "{\\fonttbl{\\f0\\froman Times New Roman;}}\n{\\info{\\title ");
        rtf::put_name(out, title);
        put_literal(out, "}}\n\\pard\\plain\\f0\\fs24\n");
    }

    void text(const uint8_t* p, size_t n) { copy<false>(p, n); }
    void marked_text(const uint8_t* p, size_t n) { copy<true>(p, n); }

    void line_end(LineEnd kind) {
        if (flow_.hidden) return;
        if (kind == LineEnd::kHard) {
            settle(HyphenAt::kLineEnd);
            put_literal(*out_, "\\par\n");
            return;
        }
        if (flow_.options.keep_lines) {
            settle(HyphenAt::kLineEnd);
            put_literal(*out_, "\\line\n");
            return;
        }
        settle(HyphenAt::kJoinedEnd);
        if (kind == LineEnd::kSoftSpaced) out_->put(uint8_t{' '});
    }
    void tab() {
        if (flow_.hidden) return;
        content();
        put_literal(*out_, "\\tab ");
    }
    void soft_space() {
        if (flow_.hidden) return;
        content();
        out_->put(uint8_t{' '});
    }
    void soft_hyphen() { flow_.hold_soft_hyphen(); }
    void page_break() {
        settle(HyphenAt::kLineEnd);
        put_literal(*out_, "\\page\n");
    }
    void mode(Mode m, bool on) {
        on_[static_cast<int>(m)] = on;
        if (on && m == Mode::kSuperscript) super_last_ = true;
        if (on && m == Mode::kSubscript) super_last_ = false;
        auto is_on = [this](Mode x) { return on_[static_cast<int>(x)]; };
        wanted_.bold = is_on(Mode::kBold) || is_on(Mode::kDoubleStrike);
        wanted_.underline = is_on(Mode::kUnderline);
        wanted_.italic = is_on(Mode::kItalic);
        wanted_.strike = is_on(Mode::kStrikeOut);
        // RTF raises or lowers a letter, not both: the one switched on last.
        const bool super = is_on(Mode::kSuperscript);
        const bool sub = is_on(Mode::kSubscript);
        wanted_.script = super && sub ? (super_last_ ? kRaised : kLowered)
                         : super      ? kRaised
                         : sub        ? kLowered
                                      : kLevel;
        dirty_ = true;
    }
    void begin_dot_line(DotKind) { flow_.begin_dot_line(); }
    void end_dot_line() {
        if (flow_.end_dot_line()) line_end(LineEnd::kHard);
    }
    void end() {
        settle(HyphenAt::kLineEnd);
        if (shown_.script != kLevel) out_->put(uint8_t{'}'});
        put_literal(*out_, "}\n");
    }

  private:
    enum Script : uint8_t { kLevel, kRaised, kLowered };
    struct Face {
        bool bold = false;
        bool underline = false;
        bool italic = false;
        bool strike = false;
        Script script = kLevel;
    };

    template <bool kClear>
    void copy(const uint8_t* p, size_t n) {
        if (flow_.hidden) return;
        content();
        const CharacterTables& t = *tables_;
        copy_text<kClear, 11>(
            *out_, p, n, [](auto b) { return (b >= 0x80) | (b == '\\') | (b == '{') | (b == '}'); },
            [&t](uint8_t b, uint8_t* o) {
                if (b < 0x80) {
                    o[0] = '\\';
                    o[1] = b;
                    return o + 2;
                }
                return rtf::put_unicode(t.unicode[b], o);
            });
    }

    // Before content: the character formatting brought to what the modes
    // say, and a waiting soft hyphen placed as an optional hyphen.
    void content() {
        if (dirty_) sync();
        if (flow_.take_soft_hyphen()) put_literal(*out_, "\\-");
    }
    // Raised and lowered text is a group of its own: not every reader knows
    // the control word that ends it, all know the end of a group.  The
    // group's end takes back what changed inside it.
    void sync() {
        dirty_ = false;
        if (wanted_.script != shown_.script && shown_.script != kLevel) {
            out_->put(uint8_t{'}'});
            shown_ = outer_;
        }
        if (wanted_.bold != shown_.bold) word(wanted_.bold ? "\\b " : "\\b0 ");
        if (wanted_.underline != shown_.underline) word(wanted_.underline ? "\\ul " : "\\ulnone ");
        if (wanted_.italic != shown_.italic) word(wanted_.italic ? "\\i " : "\\i0 ");
        if (wanted_.strike != shown_.strike) word(wanted_.strike ? "\\strike " : "\\strike0 ");
        if (wanted_.script != shown_.script) {
            outer_ = wanted_;
            outer_.script = kLevel;
            word(wanted_.script == kRaised ? "{\\super " : "{\\sub ");
        }
        shown_ = wanted_;
    }
    void word(const char* control) {
        out_->put(reinterpret_cast<const uint8_t*>(control), std::strlen(control));
    }
    void settle(HyphenAt at) {
        if (flow_.take_soft_hyphen() && at == HyphenAt::kLineEnd) out_->put(uint8_t{'-'});
    }

    Flow flow_;
    Out* out_ = nullptr;
    const CharacterTables* tables_ = nullptr;
    bool on_[kModes] = {};
    bool super_last_ = false;
    Face wanted_;
    Face shown_;
    Face outer_;  // the formatting outside the raised or lowered group
    bool dirty_ = false;
};

}  // namespace konva::document
