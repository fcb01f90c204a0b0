// writer_flow.h -- what the writers of today's targets (text, HTML, RTF)
// share: the options that shape the flow of the text, dot-command lines
// kept or left out, and a soft hyphen that waits to see what follows it.
#pragma once

#include <cstdint>

#include "konva/document/events.h"

namespace konva::document {

struct FlowOptions {
    // Dot-command lines stay in the document as lines of text (page breaks
    // are page breaks either way).
    bool keep_dots = false;
    // Soft line ends stay line breaks, and a soft hyphen there is printed;
    // otherwise the lines of a paragraph are joined into one.
    bool keep_lines = false;
};

// Where a soft hyphen turns out to stand.
enum class HyphenAt : uint8_t {
    kInsideLine,  // in the middle of a line: a place where a word may break
    kJoinedEnd,   // at a soft line end that is joined: dropped
    kLineEnd,     // at a line end that stays: printed as '-'
};

struct Flow {
    FlowOptions options;
    bool hidden = false;       // inside a dot-command line that is left out
    bool soft_hyphen = false;  // a soft hyphen waits for the next event

    void reset(const FlowOptions& o) {
        *this = Flow{};
        options = o;
    }
    void begin_dot_line() { hidden = !options.keep_dots; }
    // Whether the dot-command line that ends was shown.
    bool end_dot_line() {
        const bool shown = !hidden;
        hidden = false;
        return shown;
    }
    // A soft hyphen in shown text waits for what follows it.
    void hold_soft_hyphen() {
        if (!hidden) soft_hyphen = true;
    }
    // Whether a soft hyphen was waiting; it no longer is.
    bool take_soft_hyphen() {
        const bool waiting = soft_hyphen;
        soft_hyphen = false;
        return waiting;
    }
    // Whether a line end of `kind` stays a line end.
    bool stays(LineEnd kind) const { return kind == LineEnd::kHard || options.keep_lines; }
};

}  // namespace konva::document
