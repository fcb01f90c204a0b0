// xywrite_rules.h -- the byte rules of the Xywrite converters, each a small
// resumable state machine fed one block at a time.
//
// Every machine keeps in its members all it needs to go on with a construct
// cut by the end of a block (a run of blanks, a dot-command line, an embedded
// command, the wrap state, a line break still being looked at), so feeding a
// source in any number of pieces gives the same bytes as feeding it whole.
// `Out` is anything with put(uint8_t) and put(const uint8_t*, size_t): the
// engine's OutputSink, or a memory buffer in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/engine/output_window.h"
#include "konva/convert/engine/plain_runs.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "platform/byte_scan.h"

namespace konva::xywrite {

// Embedded commands are enclosed in guillemets (code page 437).
constexpr uint8_t kCommandOpen = 0xAE;
constexpr uint8_t kCommandClose = 0xAF;

using wordstar::kPrintModes;
using wordstar::PrintMode;

// The last two letters of the mode command of each print mode: 0xAE "MD",
// the letters, 0xAF.  "NM" is back to normal.
constexpr char kModeLetters[kPrintModes][2] = {{'B', 'O'}, {'U', 'L'}, {'S', 'U'}, {'S', 'D'}};

// Writes 0xAE "MD" + two letters + 0xAF.
template <class Out>
void put_mode_command(Out& out, char first, char second) {
    const uint8_t command[6] = {
        kCommandOpen, 'M', 'D', static_cast<uint8_t>(first), static_cast<uint8_t>(second),
        kCommandClose};
    out.put(command, sizeof command);
}

// A mode switch that works as a toggle: the first switch writes the mode's
// command, the next one the "back to normal" command.  The four flags are
// independent.  Shared with the WordStar 2000 reader.
struct ModeToggles {
    bool on[kPrintModes] = {};

    template <class Out>
    void toggle(PrintMode mode, Out& out) {
        if (on[mode]) {
            put_mode_command(out, 'N', 'M');
        } else {
            put_mode_command(out, kModeLetters[mode][0], kModeLetters[mode][1]);
        }
        on[mode] = !on[mode];
    }
};

// ---------------------------------------------------------------- WordStar to Xywrite

// Soft returns and soft spaces vanish, a hard return becomes CR LF, print
// controls become mode commands, dot-command lines are left out, and a run
// of two or more blanks becomes tabs of `tab_width` columns.
class WordStarToXywrite {
  public:
    void reset(uint8_t tab_width) {
        *this = WordStarToXywrite{};
        tab_width_ = tab_width;
    }
    template <class Out>
    void begin(const ConvertOptions& options, int, Out&) {
        reset(options.tab_width);
    }

    // The state is worked on in a local copy, which the compiler can keep
    // in registers while bytes are stored through the output pointer.
    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out) {
        WordStarToXywrite local = *this;
        local.run(p, end, out);
        *this = local;
    }

  private:
    template <class Out>
    void run(const uint8_t* p, const uint8_t* end, Out& out);
    template <class Out>
    void end_blank_run(Out& out);

    uint8_t tab_width_ = 5;
    uint8_t column_ = 1;      // counts modulo 256, from 1 after a line break
    bool line_start_ = true;  // nothing printable written since the line break
    bool in_dot_line_ = false;
    uint32_t blank_run_ = 0;  // blanks of the run being counted, 0 for none
    ModeToggles modes_;
};

template <class Out>
void WordStarToXywrite::end_blank_run(Out& out) {
    uint32_t n = blank_run_;
    blank_run_ = 0;
    uint32_t blanks = n;
    uint32_t tabs = 0;
    // A run of one stays a blank.  With a tab width of 0 there is no tab
    // stop to reach, so the run is kept as it is.
    if (n > 1 && tab_width_ != 0) {
        uint32_t target = column_ + n;
        uint32_t q = target / tab_width_;
        uint32_t r = target % tab_width_;
        if (r == 0 || q != 0) {
            tabs = q;
            blanks = 0;
        } else {
            blanks = r;
        }
    }
    for (uint32_t i = 0; i < tabs; ++i)
        out.put(uint8_t{0x09});
    for (uint32_t i = 0; i < blanks; ++i)
        out.put(uint8_t{0x20});
}

template <class Out>
void WordStarToXywrite::run(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if (!line_start_ && !in_dot_line_ && blank_run_ == 0) {
            // Words and the single blanks between them are copied as they
            // stand, bit 7 cleared; the column counts the characters but
            // not the blanks.  The soft spaces and print controls met
            // between words are handled here too, as the table below does.
            for (;;) {
                size_t room = out.kMostRoom;
                uint8_t* at = out.room(&room);
                size_t staged = 0;
                size_t characters = 0;
                p = copy_words_clearing_bit7(p, end, at, room, &staged, &characters);
                out.advance(staged);
                column_ = static_cast<uint8_t>(column_ + characters);
                if (staged == room) continue;
                if (p == end) break;
                if (*p == wordstar::kSoftSpace) {
                    ++p;
                    continue;
                }
                int mode = wordstar::print_mode_of(*p);
                if (mode < 0) break;
                modes_.toggle(static_cast<PrintMode>(mode), out);
                ++p;
            }
            if (p == end) break;
        }
        uint8_t b = *p++;
        if (in_dot_line_) {
            if (b == 0x0A) in_dot_line_ = false;
            continue;
        }
        if (blank_run_ != 0) {
            if (b == 0x20) {
                ++blank_run_;
                continue;
            }
            end_blank_run(out);
        }
        switch (b) {
            case wordstar::kSoftReturn:
                column_ = 1;
                line_start_ = true;
                continue;
            case 0x0D: {
                const uint8_t crlf[2] = {0x0D, 0x0A};
                out.put(crlf, 2);
                column_ = 1;
                line_start_ = true;
                continue;
            }
            case wordstar::kSoftSpace:
                continue;
            default:
                break;
        }
        b &= 0x7F;
        if (b == 0x20) {
            blank_run_ = 1;
        } else if (b > 0x20) {
            if (b == wordstar::kDotCommand && line_start_) {
                in_dot_line_ = true;
                continue;
            }
            out.put(b);
            ++column_;
            line_start_ = false;
        } else if (int mode = wordstar::print_mode_of(b); mode >= 0) {
            modes_.toggle(static_cast<PrintMode>(mode), out);
        }
    }
}

// ---------------------------------------------------------------- Xywrite to WordStar and ASCII

// What the two Xywrite readers write where a blank breaks a long line.
enum class WrapTarget {
    kWordStar,  // a soft return 0x8D 0x0A; mode commands become print controls
    kAscii,     // a hard CR LF; every command is left out
};

// Both readers copy the text, break a line at the first blank once 64
// characters are counted, and stop at the end-of-file mark.  They differ in
// what the break is, whether a line feed counts, and what commands give.
template <WrapTarget Target>
class XywriteReader {
  public:
    void reset() { *this = XywriteReader{}; }

    // False once the end-of-file mark has been met (the rest is not text).
    // The state is worked on in a local copy, kept in registers.
    template <class Out>
    bool feed(const uint8_t* p, const uint8_t* end, Out& out) {
        XywriteReader local = *this;
        bool more = local.run(p, end, out);
        *this = local;
        return more;
    }

  private:
    template <class Out>
    bool run(const uint8_t* p, const uint8_t* end, Out& out);
    // Where the reader is in an embedded command.
    enum class Command : uint8_t {
        kNone,
        kExpectM,
        kExpectD,
        kExpectFirst,
        kExpectSecond,
        kSkip,  // matched or mismatched: only the closing 0xAF matters
    };

    template <class Out>
    void command_byte(uint8_t b, Out& out);

    static constexpr uint8_t kWrapColumn = 65;

    uint8_t column_ = 0;  // the first line counts from 0, later lines from 1
    bool wrap_ = false;
    Command command_ = Command::kNone;
    char first_letter_ = 0;
    bool modes_[kPrintModes] = {};
};

template <WrapTarget Target>
template <class Out>
void XywriteReader<Target>::command_byte(uint8_t b, Out& out) {
    if (b == kCommandClose) {
        command_ = Command::kNone;
        return;
    }
    if constexpr (Target == WrapTarget::kAscii) {
        return;  // every command is skipped unread
    } else {
        switch (command_) {
            case Command::kExpectM:
                command_ = b == 'M' ? Command::kExpectD : Command::kSkip;
                return;
            case Command::kExpectD:
                command_ = b == 'D' ? Command::kExpectFirst : Command::kSkip;
                return;
            case Command::kExpectFirst:
                first_letter_ = static_cast<char>(b);
                command_ = Command::kExpectSecond;
                return;
            case Command::kExpectSecond:
                command_ = Command::kSkip;
                if (first_letter_ == 'N' && b == 'M') {
                    for (int mode = 0; mode < kPrintModes; ++mode) {
                        if (modes_[mode]) {
                            modes_[mode] = false;
                            out.put(wordstar::kPrintControls[mode]);
                            return;
                        }
                    }
                    return;
                }
                for (int mode = 0; mode < kPrintModes; ++mode) {
                    if (kModeLetters[mode][0] == first_letter_ &&
                        kModeLetters[mode][1] == static_cast<char>(b)) {
                        modes_[mode] = true;
                        out.put(wordstar::kPrintControls[mode]);
                    }
                }
                return;
            case Command::kNone:
            case Command::kSkip:
                return;
        }
    }
}

template <WrapTarget Target>
template <class Out>
bool XywriteReader<Target>::run(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if (command_ == Command::kNone) {
            // Copy the plain run first: in the wrap state up to a blank, else
            // up to a byte with a rule of its own or the wrap column.
            const uint8_t* run = p;
            if (wrap_) {
                p = scan::skip_plain(p, end, [](auto b) {
                    return (b != 0x20) & (b != kEndOfFileMark) & (b != kCommandOpen);
                });
            } else {
                const uint8_t* limit =
                    end - p > kWrapColumn - 1 - column_ ? p + (kWrapColumn - 1 - column_) : end;
                p = scan::skip_plain(p, limit, [](auto b) {
                    if constexpr (Target == WrapTarget::kWordStar) {
                        return (b != 0x0D) & (b != 0x0A) & (b != kEndOfFileMark) &
                               (b != kCommandOpen);
                    } else {
                        return (b != 0x0D) & (b != kEndOfFileMark) & (b != kCommandOpen);
                    }
                });
                column_ = static_cast<uint8_t>(column_ + (p - run));
            }
            if (p != run) out.put(run, static_cast<size_t>(p - run));
            if (p == end) break;
        }
        uint8_t b = *p++;
        if (b == kEndOfFileMark) return false;
        if (command_ != Command::kNone) {
            command_byte(b, out);
            continue;
        }
        if (b == kCommandOpen) {
            command_ = Command::kExpectM;
            continue;
        }
        if (wrap_) {
            if (b == 0x20) {
                if constexpr (Target == WrapTarget::kWordStar) {
                    const uint8_t soft_return[2] = {wordstar::kSoftReturn, 0x0A};
                    out.put(soft_return, 2);
                } else {
                    const uint8_t crlf[2] = {0x0D, 0x0A};
                    out.put(crlf, 2);
                }
                column_ = 1;
                wrap_ = false;
            } else {
                out.put(b);
            }
            continue;
        }
        out.put(b);
        if (b == 0x0D) {
            column_ = 1;
        } else if (Target == WrapTarget::kAscii || b != 0x0A) {
            ++column_;
            if (column_ >= kWrapColumn) wrap_ = true;
        }
    }
    return true;
}

using XywriteToWordStar = XywriteReader<WrapTarget::kWordStar>;
using XywriteToAscii = XywriteReader<WrapTarget::kAscii>;

// ---------------------------------------------------------------- ASCII to Xywrite

// Joins the lines of a paragraph: a line break survives only before an empty
// line (CR LF CR LF) or before a line that starts with a blank.
class AsciiToXywrite {
  public:
    void reset() { *this = AsciiToXywrite{}; }

    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out);

  private:
    enum class Break : uint8_t {
        kNone,
        kAfterReturn,    // the byte after a carriage return is passed over
        kAfterLineFeed,  // the next byte decides what the break becomes
    };
    Break break_ = Break::kNone;
};

template <class Out>
void AsciiToXywrite::feed(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    while (p < end) {
        if (break_ == Break::kAfterReturn) {
            ++p;
            break_ = Break::kAfterLineFeed;
            continue;
        }
        if (break_ == Break::kAfterLineFeed) {
            break_ = Break::kNone;
            const uint8_t crlf[4] = {0x0D, 0x0A, 0x0D, 0x0A};
            if (*p == 0x0D) {
                out.put(crlf, 4);
                ++p;
                continue;
            }
            if (*p == 0x20) out.put(crlf, 2);
        }
        // The text up to the next line-break byte is copied as it stands.
        const uint8_t* run = p;
        while (p < end && *p != 0x0D && *p != 0x0A)
            ++p;
        if (p != run) out.put(run, static_cast<size_t>(p - run));
        if (p == end) break;
        if (*p++ == 0x0D) break_ = Break::kAfterReturn;
    }
}

}  // namespace konva::xywrite
