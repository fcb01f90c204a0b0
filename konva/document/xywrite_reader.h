// xywrite_reader.h -- an Xywrite document as document events.
//
// A paragraph is one line, ended by CR LF (LF or CR alone as well); bytes
// from 0x80 up are characters of code page 437, except the guillemets that
// enclose an embedded command (xywrite_rules.h).  The mode commands switch
// the print modes on, and "back to normal" switches off the first mode that
// is on, in the order bold, underline, superscript, subscript, italic, as
// KONVA's Xywrite readers do.  Every other command is left out.  A command
// that is not closed before the end of its line ends there, so that one
// stray guillemet does not take the rest of the document with it.  0x1A
// ends the text; other control bytes and DEL are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/document/events.h"
#include "platform/byte_scan.h"

namespace konva::document {

namespace xywrite_modes {

// The mode commands beyond those of the conversion table's converters,
// after the same "MD": the letters and the mode.
struct OtherCommand {
    char letters[2];
    Mode mode;
};
inline constexpr OtherCommand kOtherCommands[] = {{{'I', 'T'}, Mode::kItalic}};

// The order in which "back to normal" looks for the mode it ends.
inline constexpr Mode kNormalOrder[] = {Mode::kBold, Mode::kUnderline, Mode::kSuperscript,
                                        Mode::kSubscript, Mode::kItalic};

}  // namespace xywrite_modes

template <class Sink>
class XywriteReader {
  public:
    void reset() { *this = XywriteReader{}; }

    // False once the end-of-file mark has been read.
    bool feed(const uint8_t* p, const uint8_t* end, Sink& sink);
    void finish(Sink&) { state_ = State::kText; }

  private:
    enum class State : uint8_t {
        kText,
        kAfterReturn,  // a line feed directly after CR belongs to it
        kCommand,
    };
    static constexpr int kCommandLetters = 4;

    void end_command(Sink& sink);
    void switch_on(Mode m, Sink& sink) {
        if (on_[static_cast<int>(m)]) return;
        on_[static_cast<int>(m)] = true;
        sink.mode(m, true);
    }

    State state_ = State::kText;
    bool on_[kModes] = {};
    uint8_t command_[kCommandLetters] = {};
    int command_length_ = 0;
};

template <class Sink>
void XywriteReader<Sink>::end_command(Sink& sink) {
    state_ = State::kText;
    if (command_length_ < kCommandLetters || command_[0] != 'M' || command_[1] != 'D') return;
    const char first = static_cast<char>(command_[2]);
    const char second = static_cast<char>(command_[3]);
    if (first == 'N' && second == 'M') {
        for (Mode m : xywrite_modes::kNormalOrder) {
            if (on_[static_cast<int>(m)]) {
                on_[static_cast<int>(m)] = false;
                sink.mode(m, false);
                return;
            }
        }
        return;
    }
    for (int m = 0; m < wordstar::kPrintModes; ++m) {
        if (xywrite::kModeLetters[m][0] == first && xywrite::kModeLetters[m][1] == second) {
            switch_on(mode_of(static_cast<wordstar::PrintMode>(m)), sink);
        }
    }
    for (const auto& other : xywrite_modes::kOtherCommands) {
        if (other.letters[0] == first && other.letters[1] == second) switch_on(other.mode, sink);
    }
}

template <class Sink>
bool XywriteReader<Sink>::feed(const uint8_t* p, const uint8_t* end, Sink& sink) {
    while (p < end) {
        if (state_ == State::kText) {
            const uint8_t* run = p;
            p = scan::skip_plain(p, end, [](auto b) {
                return (b >= 0x20) & (b != 0x7F) & (b != xywrite::kCommandOpen);
            });
            if (p != run) sink.text(run, static_cast<size_t>(p - run));
            if (p == end) return true;
        }
        const uint8_t b = *p;
        if (state_ == State::kAfterReturn) {
            state_ = State::kText;
            if (b == 0x0A) ++p;
            continue;
        }
        if (state_ == State::kCommand) {
            if (b == 0x0D || b == 0x0A || b == kEndOfFileMark) {
                state_ = State::kText;  // not closed: the command ends with its line
                continue;
            }
            ++p;
            if (b == xywrite::kCommandClose) {
                end_command(sink);
            } else if (command_length_ < kCommandLetters) {
                command_[command_length_++] = b;
            }
            continue;
        }
        ++p;
        switch (b) {
            case xywrite::kCommandOpen:
                state_ = State::kCommand;
                command_length_ = 0;
                break;
            case 0x0D:
                sink.line_end(LineEnd::kHard);
                state_ = State::kAfterReturn;
                break;
            case 0x0A:
                sink.line_end(LineEnd::kHard);
                break;
            case 0x09:
                sink.tab();
                break;
            case 0x0C:
                sink.page_break();
                break;
            case kEndOfFileMark:
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace konva::document
