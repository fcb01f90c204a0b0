// ws2000_reader_rules.h -- reading the text of a WordStar 2000 document: one
// resumable state machine for the four targets (WordStar, ASCII, Xywrite and
// the content of a Multimate document).
//
// Text bytes 0x20 to 0x7D are copied, 0x7E and bytes with bit 7 set are
// dropped, 0x0A is the end of a line; a code (0x7F, code byte, parameters,
// 0x7F) is turned into the target's form of it or left out, the code of a
// byte 0x7F of the text into that byte.  All targets
// share the reading of a code; they differ in the tables below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "konva/convert/engine/engine.h"
#include "konva/convert/engine/output_window.h"
#include "konva/convert/engine/plain_runs.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/wordstar/wordstar_codes.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/ws2000/ws2000_source.h"
#include "konva/convert/xywrite/xywrite_rules.h"

namespace konva::ws2000 {

enum class ReadTarget { kWordStar, kAscii, kXywrite, kMultimate };

// What a code byte does, as each target understands it.
enum class CodeAction : uint8_t {
    kUnknown,          // WordStar, ASCII: the next byte is taken as the code byte
    kSkip,             // nothing written; the rest of the code is passed over
    kWrite,            // write the action's bytes, then pass over the rest
    kToggle,           // Xywrite: switch a mode (the action's `mode`)
    kHorizontalSpace,  // spaces of the action's `bytes[0]`
    kCentre,           // ASCII: blanks that centre the line
    kFormatLine,       // ASCII: a format line; its own bytes are read as code bytes
    kSoftHyphen,       // ASCII: '-' outside a format line
};

struct Action {
    CodeAction kind = CodeAction::kUnknown;
    uint8_t count = 0;
    uint8_t bytes[2] = {};
    wordstar::PrintMode mode = wordstar::kBold;
};

// The text bytes that are neither copied nor dropped.
struct TextRules {
    uint8_t line_end[2];
    uint8_t line_end_count;
    uint8_t tab[1];
    uint8_t tab_count;
};

struct Dialect {
    TextRules text;
    Action codes[256];
    // What an unknown code byte does: kUnknown or kSkip.
    CodeAction unknown;
};

namespace detail {

constexpr Action write(uint8_t a) {
    return {CodeAction::kWrite, 1, {a, 0}, wordstar::kBold};
}
constexpr Action write(uint8_t a, uint8_t b) {
    return {CodeAction::kWrite, 2, {a, b}, wordstar::kBold};
}
constexpr Action kind(CodeAction k, uint8_t b = 0) {
    return {k, 0, {b, 0}, wordstar::kBold};
}
constexpr Action toggle(wordstar::PrintMode mode) {
    return {CodeAction::kToggle, 0, {0, 0}, mode};
}

constexpr Dialect make_dialect(ReadTarget target) {
    Dialect d{};
    switch (target) {
        case ReadTarget::kWordStar:
            d.text = {{0x0D, 0x0A}, 2, {0x20}, 1};
            d.unknown = CodeAction::kUnknown;
            d.codes[kSoftReturn] = write(wordstar::kSoftReturn, 0x0A);
            for (int mode = 0; mode < wordstar::kPrintModes; ++mode)
                d.codes[kPrintModeCodes[mode]] = write(wordstar::kPrintControls[mode]);
            d.codes[kHorizontalSpace] = kind(CodeAction::kHorizontalSpace, wordstar::kSoftSpace);
            d.codes[kFormatLine] = kind(CodeAction::kSkip);
            break;
        case ReadTarget::kAscii:
            d.text = {{0x0D, 0x0A}, 2, {0}, 0};
            d.unknown = CodeAction::kUnknown;
            d.codes[kSoftReturn] = write(0x0D, 0x0A);
            d.codes[kSoftHyphen] = kind(CodeAction::kSoftHyphen);
            d.codes[kHorizontalSpace] = kind(CodeAction::kHorizontalSpace, 0x20);
            d.codes[kCentre] = kind(CodeAction::kCentre);
            d.codes[kFormatLine] = kind(CodeAction::kFormatLine);
            break;
        case ReadTarget::kXywrite:
            d.text = {{0x0D, 0x0A}, 2, {0x09}, 1};
            d.unknown = CodeAction::kSkip;
            for (int mode = 0; mode < wordstar::kPrintModes; ++mode)
                d.codes[kPrintModeCodes[mode]] = toggle(static_cast<wordstar::PrintMode>(mode));
            break;
        case ReadTarget::kMultimate:
            d.text = {{multimate::kHardReturn, 0}, 1, {multimate::kTab}, 1};
            d.unknown = CodeAction::kSkip;
            d.codes[kBold] = write(multimate::kBold);
            d.codes[kSuperscript] = write(multimate::kSuperscript);
            d.codes[kSubscript] = write(multimate::kSubscript);
            d.codes[kCentre] = write(multimate::kCentre);
            d.codes[0x14] = write(multimate::kIndent);
            break;
    }
    // Every target takes the byte 0x7F as it is.
    d.codes[kDelCharacter] = write(kCodeMark);
    for (Action& action : d.codes) {
        if (action.kind == CodeAction::kUnknown) action.kind = d.unknown;
    }
    d.codes[kCodeMark] = kind(CodeAction::kUnknown);  // an empty code, handled apart
    return d;
}

}  // namespace detail

template <ReadTarget Target>
inline constexpr Dialect kDialect = detail::make_dialect(Target);

template <ReadTarget Target>
class Reader {
  public:
    // `find_text_start`: the ASCII reader reads its source from the start and
    // looks in the first block for the end of the document header itself.
    void reset(bool find_text_start = false) {
        *this = Reader{};
        looking_for_start_ = find_text_start;
    }
    // The ASCII reader finds the start of the text in the first block; the
    // others pass over the header before the first read.
    template <class Out>
    void begin(const ConvertOptions&, int source_handle, Out&) {
        constexpr bool kFindsStart = Target == ReadTarget::kAscii;
        reset(kFindsStart);
        if (!kFindsStart) skip_header(source_handle);
    }

    // The state is worked on in a local copy, kept in registers.
    template <class Out>
    void feed(const uint8_t* p, const uint8_t* end, Out& out) {
        Reader local = *this;
        local.run(p, end, out);
        *this = local;
    }

  private:
    template <class Out>
    void run(const uint8_t* p, const uint8_t* end, Out& out);

    enum class State : uint8_t {
        kText,
        kCodeByte,      // after 0x7F (or after an unknown code byte)
        kSkip,          // to the closing 0x7F
        kSpaceSkipOne,  // the byte after the horizontal-space code byte
        kSpaceValue,    // its first parameter byte
        kCentreClose,   // a centre code must be 0x7F 0x13 0x7F ...
        kCentreOpen,    // ... followed at once by 0x7F
        kCentreSpace,   // ... 0x02
        kCentreBlank,   // ... a blank
        kCentreValue,   // ... and the value that gives the blanks
    };

    // The offset in the first block where the text starts: after the 'v'
    // code, and after the format line that follows it.  Without the marker
    // the block is read from its start, so no text is lost.
    static size_t text_start(const uint8_t* p, size_t size, size_t* skip_in_next);

    template <class Out>
    void code_byte(uint8_t b, Out& out);
    template <class Out>
    static void put_repeated(uint8_t b, int count, Out& out) {
        for (int i = 0; i < count; ++i)
            out.put(b);
    }
    void end_code() {
        state_ = State::kText;
        in_format_line_ = false;
    }

    State state_ = State::kText;
    bool in_format_line_ = false;  // ASCII: inside a format line
    bool looking_for_start_ = false;
    size_t skip_ = 0;  // bytes of the next block still in the header
    xywrite::ModeToggles modes_;
};

template <ReadTarget Target>
size_t Reader<Target>::text_start(const uint8_t* p, size_t size, size_t* skip_in_next) {
    *skip_in_next = 0;
    size_t marker = 0;
    for (;; ++marker) {
        if (marker + 1 >= size) return 0;
        if (p[marker] == 'v' && p[marker + 1] == kCodeMark) break;
    }
    size_t start = marker + 2;
    if (start + 1 < size && p[start] == kCodeMark && p[start + 1] == kFormatLine) {
        const void* bracket = std::memchr(p + start + 2, kFormatLine, size - (start + 2));
        if (bracket != nullptr) {
            size_t after = static_cast<size_t>(static_cast<const uint8_t*>(bracket) - p) + 2;
            if (after > size) {
                *skip_in_next = after - size;
                after = size;
            }
            return after;
        }
    }
    return start;
}

template <ReadTarget Target>
template <class Out>
void Reader<Target>::code_byte(uint8_t b, Out& out) {
    const Action& action = kDialect<Target>.codes[b];
    state_ = State::kSkip;
    switch (action.kind) {
        case CodeAction::kUnknown:
            state_ = State::kCodeByte;
            return;
        case CodeAction::kSkip:
            return;
        case CodeAction::kWrite:
            out.put(action.bytes, action.count);
            return;
        case CodeAction::kToggle:
            modes_.toggle(action.mode, out);
            return;
        case CodeAction::kHorizontalSpace:
            state_ = State::kSpaceSkipOne;
            return;
        case CodeAction::kCentre:
            state_ = State::kCentreClose;
            return;
        case CodeAction::kFormatLine:
            in_format_line_ = true;
            state_ = State::kCodeByte;
            return;
        case CodeAction::kSoftHyphen:
            if (!in_format_line_) out.put(uint8_t{'-'});
            return;
    }
}

template <ReadTarget Target>
template <class Out>
void Reader<Target>::run(const uint8_t* p, const uint8_t* end, Out& sink) {
    OutputWindow<Out> out(sink);
    constexpr const TextRules& text = kDialect<Target>.text;
    if (skip_ != 0) {
        size_t n = static_cast<size_t>(end - p) < skip_ ? static_cast<size_t>(end - p) : skip_;
        p += n;
        skip_ -= n;
    }
    if (looking_for_start_) {
        looking_for_start_ = false;
        p += text_start(p, static_cast<size_t>(end - p), &skip_);
    }
    while (p < end) {
        if (state_ == State::kText) {
            // Copy the plain text up to the next byte that is not, stored
            // straight into the output as it is scanned.
            size_t room = out.kMostRoom;
            uint8_t* at = out.room(&room);
            size_t staged = 0;
            p = copy_plain(
                p, end, [](auto b) { return (b >= 0x20) & (b <= 0x7D); }, [](auto b) { return b; },
                at, room, &staged);
            out.advance(staged);
            if (p == end) return;
            if (staged == room) continue;
            uint8_t b = *p++;
            if (b == kCodeMark) {
                // A code of one byte, whole in this block, is read at once:
                // the same steps as the states below take, byte by byte.
                if (end - p >= 2 && p[0] != kCodeMark) {
                    code_byte(p[0], out);
                    ++p;
                    if (state_ == State::kSkip && p[0] == kCodeMark) {
                        ++p;
                        end_code();
                    }
                    continue;
                }
                state_ = State::kCodeByte;
            } else if (b == 0x0A) {
                out.put(text.line_end, text.line_end_count);
            } else if (b == 0x09) {
                out.put(text.tab, text.tab_count);
            }
            continue;
        }
        uint8_t b = *p++;
        switch (state_) {
            case State::kText:
                break;
            case State::kCodeByte:
                if (b == kCodeMark) {
                    end_code();
                } else {
                    code_byte(b, out);
                }
                break;
            case State::kSkip:
                if (b == kCodeMark) end_code();
                break;
            case State::kSpaceSkipOne:
                state_ = State::kSpaceValue;
                break;
            case State::kSpaceValue:
                if (b == kCodeMark) {
                    end_code();
                } else {
                    put_repeated(kDialect<Target>.codes[kHorizontalSpace].bytes[0],
                                 horizontal_space_count(b), out);
                    state_ = State::kSkip;
                }
                break;
            case State::kCentreClose:
                if (b == kCodeMark) {
                    in_format_line_ = false;
                    state_ = State::kCentreOpen;
                } else {
                    state_ = State::kSkip;
                }
                break;
            case State::kCentreOpen:
                if (b == kCodeMark) {
                    state_ = State::kCentreSpace;
                } else {
                    // The centre code stands alone: the byte is text again.
                    end_code();
                    --p;
                }
                break;
            case State::kCentreSpace:
            case State::kCentreBlank: {
                uint8_t expected = state_ == State::kCentreSpace ? kHorizontalSpace : 0x20;
                if (b == expected) {
                    state_ =
                        state_ == State::kCentreSpace ? State::kCentreBlank : State::kCentreValue;
                } else if (b == kCodeMark) {
                    end_code();
                } else {
                    state_ = State::kSkip;
                }
                break;
            }
            case State::kCentreValue: {
                int blanks = centring_blanks(b);
                if (blanks > 0) put_repeated(0x20, blanks, out);
                state_ = State::kSkip;
                break;
            }
        }
    }
}

using ToWordStar = Reader<ReadTarget::kWordStar>;
using ToAscii = Reader<ReadTarget::kAscii>;
using ToXywrite = Reader<ReadTarget::kXywrite>;
using ToMultimate = Reader<ReadTarget::kMultimate>;

}  // namespace konva::ws2000
