// wordstar_codes.h -- the bytes of a WordStar document that the converters
// read or write: the formatting bit and the soft characters it makes, the
// print controls and dot commands.
#pragma once

#include <cstdint>

namespace konva::wordstar {

// Bit 7 on a character is WordStar's formatting mark: it is set on the last
// letter of a word, and it turns the line break and the blank that WordStar
// inserts itself into soft ones.
constexpr uint8_t kFormattingBit = 0x80;
constexpr uint8_t kSoftReturn = 0x0D | kFormattingBit;    // at word wrap, before its line feed
constexpr uint8_t kSoftLineFeed = 0x0A | kFormattingBit;  // sometimes after a soft return
constexpr uint8_t kSoftSpace = 0x20 | kFormattingBit;     // for justification or indentation
constexpr uint8_t kSoftHyphen = 0x1F;
// A line whose first character is this is a dot command, not text.
constexpr uint8_t kDotCommand = '.';

// The print modes, in the order in which a format's "back to normal" closes
// the first one that is on.
enum PrintMode : uint8_t { kBold, kUnderline, kSuperscript, kSubscript };
constexpr int kPrintModes = 4;

// The print control that switches each mode on, and off again.
constexpr uint8_t kPrintControls[kPrintModes] = {0x02, 0x13, 0x14, 0x16};
// Underlining, which some formats mark as a section rather than a switch.
constexpr uint8_t kUnderlineControl = kPrintControls[kUnderline];

namespace detail {
struct ModeOfControl {
    int8_t mode[0x20] = {};
    constexpr ModeOfControl() {
        for (int8_t& m : mode)
            m = -1;
        for (int m = 0; m < kPrintModes; ++m)
            mode[kPrintControls[m]] = static_cast<int8_t>(m);
    }
};
inline constexpr ModeOfControl kModeOfControl{};
}  // namespace detail

// The mode that the print control `b` (bit 7 clear) switches, or -1 for
// every other byte.  Each format that WordStar is converted to or from
// keeps its own table of what the modes are written as, indexed by mode.
constexpr int print_mode_of(uint8_t b) {
    return b < 0x20 ? detail::kModeOfControl.mode[b] : -1;
}

// Three more print modes, which the converters of the conversion table
// treat as any other control byte: a table of their own, so that those
// converters stay as they are.  Only the document readers read them.
enum OtherPrintMode : uint8_t { kItalic, kStrikeOut, kDoubleStrike };
constexpr int kOtherPrintModes = 3;
constexpr uint8_t kOtherPrintControls[kOtherPrintModes] = {0x19, 0x18, 0x04};

// The mode of the other print control `b` (bit 7 clear), or -1.
constexpr int other_print_mode_of(uint8_t b) {
    for (int m = 0; m < kOtherPrintModes; ++m) {
        if (kOtherPrintControls[m] == b) return m;
    }
    return -1;
}

}  // namespace konva::wordstar
