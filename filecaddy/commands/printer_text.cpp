// printer_text.cpp -- reading, the line filter and the printer's line ends
// in one pass.
//
// Runs of ordinary bytes go from the reader's block to the output sixteen
// at a time (bit 7 cleared under the WordStar switch), the carriage return
// and line feed that end most lines of a text file among them; the scan
// stops at the few bytes that mean more than themselves, which are handled
// one by one.
#include "filecaddy/commands/printer_text.h"

#include <algorithm>
#include <bit>

#include "platform/byte_scan.h"

namespace filecaddy {

namespace {

constexpr uint32_t kLineBytes = 447;  // the printer's line buffer less its NUL
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kWordStarLineFeed = 0x8A;  // a line feed once bit 7 is cleared
// Room kept behind a run for what the byte that ends it becomes (a tab: up
// to 9 blanks).
constexpr size_t kStepRoom = 16;
static_assert(kPrinterTextMinimumRoom > kStepRoom);

// The bytes that end a run: plain text, and text under the WordStar switch.
struct SpecialBytes {
    bool special[2][256] = {};
    constexpr SpecialBytes() {
        for (bool* set : {special[0], special[1]}) {
            for (uint8_t byte : {uint8_t{'\n'}, uint8_t{'\r'}, kCtrlZ, uint8_t{'\t'}, uint8_t{0}})
                set[byte] = true;
        }
        special[1][kWordStarLineFeed] = true;
    }
};
constexpr SpecialBytes kSpecialBytes;

// Where a run stopped: how many bytes it copied, and where among them the
// line after the last line end it passed starts (kNoLineEnd when it passed
// none).
struct Run {
    size_t copied;
    size_t line_start;
};
constexpr size_t kNoLineEnd = static_cast<size_t>(-1);

// Copies the bytes of `source` (of `count`) up to the first special byte to
// `out`, with `mask` applied.  `out` has room for `count` bytes.  With
// `line_ends`, a carriage return and the line feed right after it, which the
// printer gets as they stand, are passed within a run instead of ending it
// (most lines of a text file end so); the caller then starts a line after
// the last of them.
Run copy_run(const uint8_t* source, size_t count, uint8_t* out, bool wordstar, bool line_ends) {
    const scan::Bytes16 mask = wordstar ? scan::Bytes16{} + 0x7F : scan::Bytes16{} - 1;
    // Without the switch the last comparison looks for a Ctrl-Z again.
    const uint8_t line_feed_too = wordstar ? kWordStarLineFeed : kCtrlZ;
    Run run{0, kNoLineEnd};
    for (; count - run.copied >= 16; run.copied += 16) {
        const scan::Bytes16 bytes = scan::load_bytes16(source + run.copied);
        scan::store_bytes16(out + run.copied, bytes & mask);
        const uint32_t returns = scan::lane_bits(bytes == '\r');
        const uint32_t feeds = scan::lane_bits(bytes == '\n');
        // A return whose line feed is in the next lane, and that line feed.
        const uint32_t paired = line_ends ? returns & feeds >> 1 : 0;
        const uint32_t stops = scan::lane_bits((bytes == kCtrlZ) | (bytes == '\t') | (bytes == 0) |
                                               (bytes == line_feed_too)) |
                               (returns & ~paired) | (feeds & ~(paired << 1));
        const uint32_t before_stop = stops == 0 ? 0xFFFF : (1u << std::countr_zero(stops)) - 1;
        const uint32_t line_ends_passed = paired << 1 & before_stop;
        if (line_ends_passed != 0) {
            run.line_start =
                run.copied + 32 - static_cast<size_t>(std::countl_zero(line_ends_passed));
        }
        if (stops != 0) {
            run.copied += static_cast<size_t>(std::countr_zero(stops));
            return run;
        }
    }
    const bool* special = kSpecialBytes.special[wordstar];
    const uint8_t low_mask = wordstar ? 0x7F : 0xFF;
    for (; run.copied < count && !special[source[run.copied]]; ++run.copied)
        out[run.copied] = source[run.copied] & low_mask;
    return run;
}

}  // namespace

void start_printer_text(PrinterText& text, bool wordstar) {
    text = PrinterText{};
    text.wordstar = wordstar;
}

size_t make_printer_text(LineReader& reader, PrinterText& text, uint8_t* out, size_t room) {
    uint8_t* const start = out;
    uint8_t* const limit = out + room;
    // The state is worked on in locals: the output is bytes, which the
    // compiler must otherwise assume may overwrite any of it.
    const bool wordstar = text.wordstar;
    uint32_t stored = text.stored;
    uint32_t column = text.column;
    bool cut = text.cut;
    bool ended = false;
    while (!ended && static_cast<size_t>(limit - out) >= kPrinterTextMinimumRoom) {
        if (reader.next == reader.filled && !refill_block(reader)) {
            ended = true;
            break;
        }
        const uint8_t* p = reader.block + reader.next;
        const uint8_t* const end = reader.block + reader.filled;
        while (p < end && static_cast<size_t>(limit - out) >= kPrinterTextMinimumRoom) {
            const size_t count =
                std::min({static_cast<size_t>(end - p), static_cast<size_t>(kLineBytes - stored),
                          static_cast<size_t>(limit - out) - kStepRoom});
            // A cut line's bytes are still read and counted, but not kept.
            const Run copied = copy_run(p, count, out, wordstar, !cut);
            const size_t run = copied.copied;
            p += run;
            if (copied.line_start != kNoLineEnd) {
                out += run;
                stored = column = static_cast<uint32_t>(run - copied.line_start);
            } else {
                stored += static_cast<uint32_t>(run);
                if (!cut) {
                    out += run;
                    column += static_cast<uint32_t>(run);
                }
            }
            if (stored == kLineBytes) {
                stored = column = 0;
                cut = false;
                continue;
            }
            if (run == count) continue;

            uint8_t byte = *p++;
            if (byte == '\r') {
                // Never stored; a line feed after it is taken at once.
                if (p == end || *p != '\n') continue;
                byte = *p++;
            }
            if (byte == '\n' || byte == kCtrlZ) {
                if (byte == kCtrlZ && stored == 0) {
                    ended = true;
                    break;
                }
                if (byte == '\n' && !cut) {
                    out[0] = '\r';
                    out[1] = '\n';
                    out += 2;
                }
                stored = column = 0;
                cut = false;
                continue;
            }
            ++stored;
            if (byte == 0) {
                cut = true;
            } else if (!cut && byte == '\t') {
                // Blanks from the tab's position to the next multiple of 8,
                // both included: at most 9, stored as sixteen.
                const uint32_t blanks = (column + 8) / 8 * 8 + 1 - column;
                scan::store_bytes16(out, scan::Bytes16{} + ' ');
                out += blanks;
                column += blanks;
            } else if (!cut) {
                out[0] = '\r';  // 0x8A under the WordStar switch
                out[1] = '\n';
                out += 2;
                ++column;
            }
            if (stored == kLineBytes) {
                stored = column = 0;
                cut = false;
            }
        }
        reader.next = static_cast<uint32_t>(p - reader.block);
    }
    text.stored = stored;
    text.column = column;
    text.cut = cut;
    text.ended = ended;
    return static_cast<size_t>(out - start);
}

}  // namespace filecaddy
