// html_writer.h -- the document as one UTF-8 HTML5 page: a paragraph for
// every hard line end, the print modes as inline elements, page breaks as a
// CSS break.  Every byte of the source is text: '&', '<' and '>' are
// written as character references, and the title is the file name, made
// text the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "konva/document/characters.h"
#include "konva/document/events.h"
#include "konva/document/text_copy.h"
#include "konva/document/writer_flow.h"

namespace konva::document {

namespace html {

// The element of each print mode.  Double strike (each letter printed twice)
// is the heavier face, <strong>.
inline constexpr const char* kElements[kModes] = {"b", "u", "sup", "sub", "i", "s", "strong"};

// Writes the UTF-8 bytes `name` (a file name: bytes that are not UTF-8
// become U+FFFD, control characters blanks) as HTML text.
template <class Out>
void put_name(Out& out, const char* name) {
    for_each_utf8_character(name, [&out](const uint8_t* p, size_t length) {
        const uint8_t b = *p;
        if (length == 0) {
            put_literal(out, "\xEF\xBF\xBD");
        } else if (b == '&') {
            put_literal(out, "&amp;");
        } else if (b == '<') {
            put_literal(out, "&lt;");
        } else if (b == '>') {
            put_literal(out, "&gt;");
        } else if (b < 0x20 || b == 0x7F) {
            out.put(uint8_t{' '});
        } else {
            out.put(p, length);
        }
    });
}

}  // namespace html

template <class Out>
class HtmlWriter {
  public:
    // `title`: the document's name, UTF-8.
    void begin(const FlowOptions& options, const char* title, Out& out) {
        flow_.reset(options);
        out_ = &out;
        tables_ = &character_tables();
        paragraph_ = false;
        open_count_ = wanted_count_ = 0;
        dirty_ = false;
        put_literal(out,
                    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"generator\" content=\"KONVA\">\n<title>");
        html::put_name(out, title);
        put_literal(out,
                    "</title>\n<style>\n"
                    ".tab { white-space: pre; }\n"
                    ".page-break { break-after: page; }\n"
                    "</style>\n</head>\n<body>\n");
    }

    void text(const uint8_t* p, size_t n) { copy<false>(p, n); }
    void marked_text(const uint8_t* p, size_t n) { copy<true>(p, n); }

    void line_end(LineEnd kind) {
        if (flow_.hidden) return;
        if (kind == LineEnd::kHard) {
            settle(HyphenAt::kLineEnd);
            close_paragraph();
            return;
        }
        if (flow_.options.keep_lines) {
            settle(HyphenAt::kLineEnd);
            if (paragraph_) put_literal(*out_, "<br>\n");
            return;
        }
        settle(HyphenAt::kJoinedEnd);
        // A line end is white space in HTML; one that stands for a blank
        // is written as one.
        if (kind == LineEnd::kSoftSpaced && paragraph_) out_->put(uint8_t{'\n'});
    }
    void tab() {
        if (flow_.hidden) return;
        content();
        put_literal(*out_, "<span class=\"tab\">&#9;</span>");
    }
    void soft_space() {
        if (flow_.hidden || !paragraph_) return;
        content();
        out_->put(uint8_t{' '});
    }
    void soft_hyphen() { flow_.hold_soft_hyphen(); }
    void page_break() {
        settle(HyphenAt::kLineEnd);
        close_paragraph();
        put_literal(*out_, "<div class=\"page-break\"></div>\n");
    }
    void mode(Mode m, bool on) {
        if (on) {
            for (int i = 0; i < wanted_count_; ++i) {
                if (wanted_[i] == m) return;
            }
            wanted_[wanted_count_++] = m;
        } else {
            int i = 0;
            while (i < wanted_count_ && wanted_[i] != m)
                ++i;
            if (i == wanted_count_) return;
            for (; i + 1 < wanted_count_; ++i)
                wanted_[i] = wanted_[i + 1];
            --wanted_count_;
        }
        dirty_ = true;
    }
    // A dot-command line kept is a paragraph of its own.
    void begin_dot_line(DotKind) {
        settle(HyphenAt::kLineEnd);
        close_paragraph();
        flow_.begin_dot_line();
    }
    void end_dot_line() {
        if (flow_.end_dot_line()) close_paragraph();
    }
    void end() {
        settle(HyphenAt::kLineEnd);
        close_paragraph();
        put_literal(*out_, "</body>\n</html>\n");
    }

  private:
    template <bool kClear>
    void copy(const uint8_t* p, size_t n) {
        if (flow_.hidden) return;
        content();
        const CharacterTables& t = *tables_;
        copy_text<kClear, 5>(
            *out_, p, n, [](auto b) { return (b >= 0x80) | (b == '&') | (b == '<') | (b == '>'); },
            [&t](uint8_t b, uint8_t* o) {
                const char* named = b == '&'   ? "&amp;"
                                    : b == '<' ? "&lt;"
                                    : b == '>' ? "&gt;"
                                               : nullptr;
                if (named != nullptr) {
                    const size_t length = std::strlen(named);
                    std::memcpy(o, named, length);
                    return o + length;
                }
                return put_utf8(t, b, o);
            });
    }

    // Before content: the paragraph open, the elements of the modes that are
    // on open in the order they came on, and a waiting soft hyphen placed.
    void content() {
        if (!paragraph_) {
            put_literal(*out_, "<p>");
            paragraph_ = true;
        }
        if (dirty_) sync();
        if (flow_.take_soft_hyphen()) put_literal(*out_, "&shy;");
    }

    // Makes the open elements the wanted ones: those that differ from the
    // first difference on are closed, innermost first, and the wanted ones
    // opened, so that modes that cross still nest.
    void sync() {
        int same = 0;
        while (same < open_count_ && same < wanted_count_ && open_[same] == wanted_[same])
            ++same;
        close_to(same);
        for (int i = same; i < wanted_count_; ++i)
            tag(wanted_[i], false);
        std::memcpy(open_, wanted_, sizeof wanted_);
        open_count_ = wanted_count_;
        dirty_ = false;
    }
    void close_to(int count) {
        while (open_count_ > count)
            tag(open_[--open_count_], true);
    }
    void tag(Mode m, bool closing) {
        out_->put(uint8_t{'<'});
        if (closing) out_->put(uint8_t{'/'});
        const char* name = html::kElements[static_cast<int>(m)];
        out_->put(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
        out_->put(uint8_t{'>'});
    }
    void close_paragraph() {
        if (!paragraph_) return;
        close_to(0);
        put_literal(*out_, "</p>\n");
        paragraph_ = false;
        dirty_ = wanted_count_ != 0;
    }
    void settle(HyphenAt at) {
        if (flow_.take_soft_hyphen() && at == HyphenAt::kLineEnd && paragraph_) {
            out_->put(uint8_t{'-'});
        }
    }

    Flow flow_;
    Out* out_ = nullptr;
    const CharacterTables* tables_ = nullptr;
    bool paragraph_ = false;
    bool dirty_ = false;
    Mode open_[kModes] = {};
    int open_count_ = 0;
    Mode wanted_[kModes] = {};
    int wanted_count_ = 0;
};

}  // namespace konva::document
