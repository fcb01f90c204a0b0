// ws2000_writer_rules.h -- the text rules of the two WordStar 2000 writers,
// resumable state machines fed one block at a time, each writing its
// document header before the first block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/engine/output_window.h"
#include "konva/convert/engine/plain_runs.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "platform/byte_scan.h"

namespace konva::ws2000 {

template <class Out>
void put_code(uint8_t code_byte, Out& out) {
    const uint8_t code[3] = {kCodeMark, code_byte, kCodeMark};
    out.put(code, 3);
}

// Any byte of the text, the byte 0x7F as its code.
template <class Out>
void put_text_byte(uint8_t b, Out& out) {
    if (b == kCodeMark) {
        put_code(kDelCharacter, out);
    } else {
        out.put(b);
    }
}

// The code of a WordStar print control or soft hyphen (bit 7 clear), or 0.
constexpr uint8_t code_of_control(uint8_t c) {
    if (c == wordstar::kSoftHyphen) return kSoftHyphen;
    const int mode = wordstar::print_mode_of(c);
    return mode < 0 ? 0 : kPrintModeCodes[mode];
}

// ---------------------------------------------------------------- ASCII

// A line followed by more text is joined to it with a soft return; a line
// followed by an empty or an indented line keeps a hard return.
class AsciiToWs2000 {
  public:
    void reset() { *this = AsciiToWs2000{}; }
    // The short header goes out before the text.
    template <class Out>
    void begin(const ConvertOptions&, int, Out& out) {
        reset();
        out.put(kHeader.data(), kShortHeaderBytes);
    }

    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out);

  private:
    bool after_line_feed_ = false;
};

template <class Out>
void AsciiToWs2000::feed(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if (after_line_feed_) {
            after_line_feed_ = false;
            if (*p == 0x0D) {
                out.put(uint8_t{0x0A});
                ++p;
                continue;
            }
            if (*p == 0x20) {
                out.put(uint8_t{0x0A});
            } else {
                // The byte after the line break goes out as it is, whatever
                // it is (a tab, an end mark, another line feed).
                put_code(kSoftReturn, out);
                put_text_byte(*p++, out);
                continue;
            }
        }
        const uint8_t* run = p;
        p = scan::skip_plain(p, end, [](auto b) { return (b >= 0x20) & (b != kCodeMark); });
        if (p != run) out.put(run, static_cast<size_t>(p - run));
        if (p == end) return;
        uint8_t b = *p++;
        if (b == 0x09) {
            out.put(kTabCode.data(), kTabCode.size());
        } else if (b == 0x0A) {
            after_line_feed_ = true;
        } else if (b == kCodeMark) {
            put_code(kDelCharacter, out);
        }
    }
}

// ---------------------------------------------------------------- WordStar

// Soft returns become soft-return codes, print controls become codes, dot
// commands are left out, and the soft spaces that indent a line become a
// format line with the indent and a horizontal-space code per line.
class WordStarToWs2000 {
  public:
    // The deepest indent the horizontal-space table holds; deeper soft-space
    // indents are written at this level.
    static constexpr int kDeepestLevel = kHorizontalSpaceEntries - 1;

    void reset() { *this = WordStarToWs2000{}; }
    // The whole header goes out before the text.
    template <class Out>
    void begin(const ConvertOptions&, int, Out& out) {
        reset();
        out.put(kHeader.data(), kHeaderBytes);
    }

    // The state is worked on in a local copy, kept in registers.
    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out) {
        WordStarToWs2000 local = *this;
        local.run(p, end, out);
        *this = local;
    }

  private:
    template <class Out>
    void run(const uint8_t* p, const uint8_t* end, Out& out);
    template <class Out>
    void end_indent(Out& out);

    bool line_start_ = true;
    bool indenting_ = false;  // the indent flag: lines are being indented
    bool counting_ = false;   // soft spaces at a line start are being counted
    bool in_dot_line_ = false;
    uint32_t soft_spaces_ = 0;
    int previous_level_ = 0;
};

template <class Out>
void WordStarToWs2000::end_indent(Out& out) {
    counting_ = false;
    int level = soft_spaces_ >= static_cast<uint32_t>(kDeepestLevel)
                    ? kDeepestLevel
                    : static_cast<int>(soft_spaces_) + 1;
    if (level != previous_level_) {
        out.put(kHeader.data() + kFormatLineBOffset, kIndentByteInFormatLine);
        out.put(static_cast<uint8_t>(level));
        out.put(kHeader.data() + kFormatLineBOffset + kIndentByteInFormatLine + 1,
                kFormatLineBytes - kIndentByteInFormatLine - 1);
        if (level == 1) {
            indenting_ = false;
            previous_level_ = 1;
            return;
        }
    }
    previous_level_ = level;
    HorizontalSpaceCode code = horizontal_space_entry(level);
    out.put(code.data(), code.size());
    indenting_ = true;
}

template <class Out>
void WordStarToWs2000::run(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        uint8_t b = *p++;
        if (in_dot_line_) {
            if ((b & 0x7F) == 0x0A) in_dot_line_ = false;
            continue;
        }
        if (counting_) {
            if (b == wordstar::kSoftSpace) {
                ++soft_spaces_;
                continue;
            }
            end_indent(out);
        }
        if (b == wordstar::kSoftReturn) {
            put_code(kSoftReturn, out);
            continue;
        }
        if (b == wordstar::kSoftSpace) {
            if (line_start_) {
                counting_ = true;
                soft_spaces_ = 1;
            }
            continue;
        }
        b &= 0x7F;
        if (b >= 0x20) {
            if (b == wordstar::kDotCommand && line_start_) {
                in_dot_line_ = true;
                continue;
            }
            // The rest of a run of plain text goes in one piece, bit 7 cleared.
            put_text_byte(b, out);
            // Soft spaces, print controls and 0x7F between words are handled
            // here too, as the table below does.
            for (;;) {
                size_t room = out.kMostRoom;
                uint8_t* at = out.room(&room);
                size_t staged = 0;
                p = copy_clearing_bit7(
                    p, end,
                    [](auto c) {
                        return ((c & 0x7F) >= 0x20) & ((c & 0x7F) != kCodeMark) &
                               (c != wordstar::kSoftSpace);
                    },
                    at, room, &staged);
                out.advance(staged);
                if (staged == room) continue;
                if (p == end) break;
                if (*p == wordstar::kSoftSpace) {
                    ++p;
                    continue;
                }
                if ((*p & 0x7F) == kCodeMark) {
                    put_code(kDelCharacter, out);
                    ++p;
                    continue;
                }
                uint8_t code = code_of_control(*p & 0x7F);
                if (code == 0) break;
                put_code(code, out);
                ++p;
            }
            line_start_ = false;
            continue;
        }
        switch (b) {
            case 0x0D:
                out.put(uint8_t{0x0A});
                break;
            case 0x0A:
                line_start_ = true;
                if (indenting_) {
                    counting_ = true;
                    soft_spaces_ = 0;
                }
                break;
            default:
                if (uint8_t code = code_of_control(b); code != 0) put_code(code, out);
                line_start_ = false;
                break;
        }
    }
}

}  // namespace konva::ws2000
