// events.h -- the document events: what a reader of a source format makes of
// its bytes, and all that a writer of a target format is told.
//
// A reader is fed its source a block at a time and calls its sink (a writer)
// with events; a writer turns them into target bytes.  Both are templates on
// each other, so that an event is a call the compiler can inline.  A sink has:
//
//   text(p, n)         characters of code page 437: 0x20 to 0x7E and 0x80
//                      to 0xFF, never a control byte or 0x7F
//   marked_text(p, n)  WordStar text: bit 7 of each byte is the formatting
//                      mark and not part of the character; cleared, each
//                      byte is 0x20 to 0x7E
//   line_end(kind)     the end of a paragraph (hard) or a line break inside
//                      one (soft)
//   tab(), soft_space(), soft_hyphen(), page_break()
//   mode(m, on)        a print mode switched on or off (only ever a change)
//   begin_dot_line(k)  a dot-command line: its text follows, as text events,
//   end_dot_line()     up to here (page breaks come as page_break instead)
//   end()              the end of the document: modes still on end here
//
// Readers never give a control byte as text, so a writer that escapes the
// few characters of its own markup makes every byte of the source text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/wordstar/wordstar_codes.h"

namespace konva::document {

// The print modes: the four of the conversion table first, in its order,
// then the three the table leaves alone.
enum class Mode : uint8_t {
    kBold,
    kUnderline,
    kSuperscript,
    kSubscript,
    kItalic,
    kStrikeOut,
    kDoubleStrike,
};
constexpr int kModes = 7;

constexpr Mode mode_of(wordstar::PrintMode mode) {
    return static_cast<Mode>(mode);
}
constexpr Mode mode_of(wordstar::OtherPrintMode mode) {
    return static_cast<Mode>(wordstar::kPrintModes + mode);
}
static_assert(mode_of(wordstar::kSubscript) == Mode::kSubscript);
static_assert(mode_of(wordstar::kItalic) == Mode::kItalic);
static_assert(mode_of(wordstar::kDoubleStrike) == Mode::kDoubleStrike);

enum class LineEnd : uint8_t {
    kHard,  // the end of a paragraph
    // A line break inside a paragraph.  Joined, the two lines meet directly:
    // the source keeps the blank before the break in the text (WordStar).
    kSoft,
    // The same, but the lines are joined with a blank between them (a
    // source whose line breaks stand for the blank).
    kSoftSpaced,
};

enum class DotKind : uint8_t {
    kCommand,
    kComment,  // ".." or ".ig": a note that is never printed
};

// The mode that a WordStar print control (bit 7 clear) switches, or -1.
namespace detail {
struct ControlModes {
    int8_t mode[0x20] = {};
    constexpr ControlModes() {
        for (int b = 0; b < 0x20; ++b) {
            int m = wordstar::print_mode_of(static_cast<uint8_t>(b));
            int other = wordstar::other_print_mode_of(static_cast<uint8_t>(b));
            mode[b] = static_cast<int8_t>(m >= 0       ? m
                                          : other >= 0 ? wordstar::kPrintModes + other
                                                       : -1);
        }
    }
};
inline constexpr ControlModes kControlModes{};
}  // namespace detail

constexpr int mode_of_control(uint8_t b) {
    return b < 0x20 ? detail::kControlModes.mode[b] : -1;
}

// The WordStar control that switches each mode.
constexpr uint8_t control_of(Mode mode) {
    const int m = static_cast<int>(mode);
    return m < wordstar::kPrintModes ? wordstar::kPrintControls[m]
                                     : wordstar::kOtherPrintControls[m - wordstar::kPrintModes];
}

}  // namespace konva::document
