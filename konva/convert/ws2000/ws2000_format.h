// ws2000_format.h -- the parts of a WordStar 2000 document that KONVA reads
// and writes: the document header it writes, its format line, the
// horizontal-space codes, and how a horizontal-space parameter is read back.
//
// In the text of a document 0x0A ends a line and formatting is carried by
// codes: 0x7F, a code byte, parameter bytes, 0x7F.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "konva/convert/wordstar/wordstar_codes.h"

namespace konva::ws2000 {

constexpr uint8_t kCodeMark = 0x7F;

// Code bytes.
constexpr uint8_t kHorizontalSpace = 0x02;
constexpr uint8_t kSoftReturn = 0x03;
constexpr uint8_t kBold = 0x05;
constexpr uint8_t kUnderline = 0x06;
constexpr uint8_t kSubscript = 0x08;
constexpr uint8_t kSuperscript = 0x09;
constexpr uint8_t kCentre = 0x13;
constexpr uint8_t kSoftHyphen = 0x1F;
constexpr uint8_t kFormatLine = '[';
// A byte 0x7F of the text, which the code mark cannot stand for in the text
// itself: 0x7F 0x7E 0x7F.  The readers take 0x7E for no text byte, so the
// code cannot be mistaken for text either.
constexpr uint8_t kDelCharacter = 0x7E;

// The code byte of each WordStar print mode.
constexpr uint8_t kPrintModeCodes[wordstar::kPrintModes] = {kBold, kUnderline, kSuperscript,
                                                            kSubscript};

constexpr size_t kHeaderBytes = 382;
// The short header (up to and including the 'v' code that ends the
// document settings) that the ASCII writer uses.
constexpr size_t kShortHeaderBytes = 250;
constexpr size_t kFormatLineBytes = 132;
// Format line B, the one the WordStar writer repeats with a new indent byte.
constexpr size_t kFormatLineBOffset = 250;
constexpr size_t kIndentByteInFormatLine = 66;

namespace detail {

struct HeaderBuilder {
    std::array<uint8_t, kHeaderBytes> bytes{};
    size_t at = 0;

    constexpr void put(uint8_t b) { bytes[at++] = b; }
    constexpr void put(const char* text) {
        while (*text != '\0')
            put(static_cast<uint8_t>(*text++));
    }
    constexpr void repeat(uint8_t b, int count) {
        for (int i = 0; i < count; ++i)
            put(b);
    }
    // The thirteen tab stops: 0x01 0x41, then 0x01 and 6 to 61 in steps of 5.
    constexpr void tab_pairs() {
        put(0x01);
        put(0x41);
        for (uint8_t stop = 6; stop <= 61; stop = static_cast<uint8_t>(stop + 5)) {
            put(0x01);
            put(stop);
        }
    }
};

constexpr std::array<uint8_t, kHeaderBytes> make_header() {
    HeaderBuilder h;
    h.put(kCodeMark);
    h.put(" WS2000");
    h.put(0xFF);
    h.put("1.00");
    h.repeat(0xFF, 4);
    h.put(" EPSONMX");
    h.repeat(0xFF, 8);
    h.put("    102 ");
    h.put(kCodeMark);
    h.put(0x0A);
    h.put(kCodeMark);
    h.put("\x1c 0 -1\x1c");
    h.put(kCodeMark);
    h.put(0x0A);
    const char* settings[] = {"i 0  0i", "^  6^", "_  6_"};
    for (const char* setting : settings) {
        h.put(kCodeMark);
        h.put(setting);
        h.put(kCodeMark);
    }
    // Format line A.
    h.put(kCodeMark);
    h.put(
        "[\x01"
        "A");
    h.repeat(0xFF, 62);
    h.tab_pairs();
    h.repeat(0xFF, 38);
    h.put('[');
    h.put(kCodeMark);
    const char* page_settings[] = {"a66a", "\\10\\", "]10]", "b11b", "e1e", "f1f", "g1g", "v"};
    for (const char* setting : page_settings) {
        h.put(kCodeMark);
        h.put(setting);
        h.put(kCodeMark);
    }
    // Format line B.
    h.put(kCodeMark);
    h.put('[');
    for (int copy = 0; copy < 2; ++copy) {
        h.tab_pairs();
        h.repeat(0xFF, 38);
    }
    h.put('[');
    h.put(kCodeMark);
    return h.bytes;
}

}  // namespace detail

// The header template, byte for byte.
inline constexpr std::array<uint8_t, kHeaderBytes> kHeader = detail::make_header();

// Horizontal-space entries 0 to 42: 0x7F 0x02 0x20 lo hi 0x20 0x02 0x7F with
// v = 69 + 68 k, lo = v mod 256, hi = 2 (v div 256) + 1.
constexpr int kHorizontalSpaceEntries = 43;
constexpr size_t kHorizontalSpaceBytes = 8;
using HorizontalSpaceCode = std::array<uint8_t, kHorizontalSpaceBytes>;

constexpr HorizontalSpaceCode horizontal_space_entry(int k) {
    int v = 69 + 68 * k;
    return {kCodeMark,
            kHorizontalSpace,
            0x20,
            static_cast<uint8_t>(v % 256),
            static_cast<uint8_t>(2 * (v / 256) + 1),
            0x20,
            kHorizontalSpace,
            kCodeMark};
}

// A tab: the tab byte followed by horizontal-space entry 4.
constexpr std::array<uint8_t, 9> kTabCode = {0x09, kCodeMark, kHorizontalSpace, 0x20,     0x55,
                                             0x03, 0x20,      kHorizontalSpace, kCodeMark};

// How many spaces the first parameter byte x of a horizontal-space code
// stands for when read back (8-bit arithmetic, as the writer's values
// assume); 0 for a value that gives none.
constexpr int horizontal_space_count(uint8_t x) {
    int lo = x % 16;
    int hi = x / 16;
    int n = 0;
    switch (lo) {
        case 5:
            n = static_cast<uint8_t>(4 * hi - 14);
            if (n == 2) n = 1;
            break;
        case 9:
            n = static_cast<uint8_t>(4 * hi - 29);
            if (n == 3) n = 2;
            break;
        case 1:
            n = static_cast<uint8_t>(4 * hi);
            break;
        case 13: {
            int h = hi >= 12 ? hi : hi + 16;
            n = static_cast<uint8_t>(4 * (h - 11) - 1);
            break;
        }
        default:
            return 0;
    }
    return n == 0 ? 1 : n;
}

// The blanks that centre a line: x is the parameter of the horizontal-space
// code after a centre code, 0x7F - 0x22 k for the k of the line; -1 for a
// value outside k = 0 to 40.
constexpr int centring_blanks(uint8_t x) {
    for (int k = 0; k <= 40; ++k) {
        if (x == static_cast<uint8_t>(0x7F - 0x22 * k)) return (63 - k) / 2;
    }
    return -1;
}

}  // namespace konva::ws2000
