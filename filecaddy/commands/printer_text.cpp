// printer_text.cpp -- reading, the line filter and the printer's line ends
// in one pass.
//
// Most of a text goes through in chunks of 64 bytes: the chunk's tabs,
// carriage returns, line feeds and other special bytes are found as bit
// masks, the bytes between the tabs are copied whole (bit 7 cleared under
// the WordStar switch), each tab becomes its blanks, and the lines that a
// carriage return and line feed end within the chunk only move where the
// tab stops count from: the printer gets those two bytes as they stand.
// The chunk path leaves to a byte-run path everything else: the other
// special bytes, a lone carriage return or line feed, a line near its 447
// bytes, a cut line, and the ends of the reader's block and of the output.
// The byte-run path copies runs sixteen bytes at a time up to the next
// special byte and handles that byte by itself.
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

// A chunk of the text and where its special bytes are, one bit a byte.
constexpr size_t kChunkBytes = 64;
struct Chunk {
    uint64_t tabs;
    uint64_t returns;
    uint64_t feeds;
    uint64_t others;  // NUL, Ctrl-Z, and 0x8A under the WordStar switch
};

Chunk classify_chunk(const uint8_t* p, bool wordstar) {
    const uint8_t line_feed_too = wordstar ? kWordStarLineFeed : kCtrlZ;
    Chunk chunk{0, 0, 0, 0};
#pragma GCC unroll 4
    for (size_t i = 0; i < kChunkBytes; i += 16) {
        const scan::Bytes16 bytes = scan::load_bytes16(p + i);
        chunk.tabs |= uint64_t{scan::lane_bits(bytes == '\t')} << i;
        chunk.returns |= uint64_t{scan::lane_bits(bytes == '\r')} << i;
        chunk.feeds |= uint64_t{scan::lane_bits(bytes == '\n')} << i;
        chunk.others |=
            uint64_t{scan::lane_bits((bytes == 0) | (bytes == kCtrlZ) | (bytes == line_feed_too))}
            << i;
    }
    return chunk;
}

// Copies 64 bytes from `source` to `out` with `mask` applied; the caller
// keeps as many of them as it means to.
void copy_chunk(const uint8_t* source, uint8_t* out, const scan::Bytes16& mask) {
#pragma GCC unroll 4
    for (size_t i = 0; i < kChunkBytes; i += 16)
        scan::store_bytes16(out + i, scan::load_bytes16(source + i) & mask);
}

// The index of the highest set bit of a mask that is not 0.
size_t last_bit(uint64_t bits) {
    return 63 - static_cast<size_t>(std::countl_zero(bits));
}

// Where the chunk path stands: the text at `p`, the output at `out`, and
// the current line's stored bytes and filtered length so far.
struct ChunkPlace {
    const uint8_t* p;
    uint8_t* out;
    uint32_t stored;
    uint32_t column;
};

// What a chunk may need: every byte a tab of 9 blanks, and the 64 bytes
// that the copies write behind the last.
constexpr size_t kChunkRoom = kChunkBytes * 9 + kChunkBytes;
// The line's stored bytes below which no chunk can reach the line's limit.
constexpr uint32_t kChunkStoredLimit = kLineBytes - kChunkBytes;

// Goes on through whole chunks while `source_end` (the end of the bytes
// that may be read, 64 bytes behind the last chunk) and `out_limit` allow
// and the line stays short; stops at the first byte that it leaves to the
// byte-run path.
void copy_chunks(ChunkPlace& at, const uint8_t* source_end, uint8_t* out_limit, bool wordstar) {
    const scan::Bytes16 mask = wordstar ? scan::Bytes16{} + 0x7F : scan::Bytes16{} - 1;
    const scan::Bytes16 blanks16 = scan::Bytes16{} + ' ';
    const uint8_t* p = at.p;
    uint8_t* out = at.out;
    // Where the current line starts, as offsets from where this call
    // started (negative while it is the line the call started in).
    ptrdiff_t source_line = -static_cast<ptrdiff_t>(at.stored);
    ptrdiff_t out_line = -static_cast<ptrdiff_t>(at.column);
    while (source_end - p >= static_cast<ptrdiff_t>(2 * kChunkBytes) &&
           out_limit - out >= static_cast<ptrdiff_t>(kChunkRoom) &&
           (p - at.p) - source_line < kChunkStoredLimit) {
        const Chunk chunk = classify_chunk(p, wordstar);
        // A carriage return with its line feed right behind it in the chunk.
        const uint64_t paired = chunk.returns & chunk.feeds >> 1;
        // A return in the last lane may yet have its line feed: the chunk
        // ends before it and the next one starts there.
        const uint64_t last_lane = uint64_t{1} << 63;
        const uint64_t leave =
            chunk.others | (chunk.returns & ~paired & ~last_lane) | (chunk.feeds & ~(paired << 1));
        const size_t taken = leave != 0 ? static_cast<size_t>(std::countr_zero(leave))
                                        : kChunkBytes - (chunk.returns >> 63);
        if (taken == 0) break;
        const uint64_t within = taken == kChunkBytes ? ~uint64_t{0} : (uint64_t{1} << taken) - 1;
        uint64_t tabs = chunk.tabs & within;
        uint64_t line_ends = paired << 1 & within;  // the line feeds
        if (line_ends != 0) {
            source_line = (p - at.p) + static_cast<ptrdiff_t>(last_bit(line_ends)) + 1;
        }
        size_t from = 0;  // the first byte of the chunk not yet copied
        while (tabs != 0) {
            const size_t tab = static_cast<size_t>(std::countr_zero(tabs));
            tabs &= tabs - 1;
            copy_chunk(p + from, out, mask);
            const uint64_t ends_before = line_ends & ((uint64_t{1} << tab) - 1);
            if (ends_before != 0) {
                out_line =
                    (out - at.out) + static_cast<ptrdiff_t>(last_bit(ends_before) + 1 - from);
                line_ends &= ~ends_before;
            }
            out += tab - from;
            // Blanks from the tab's position to the next multiple of 8,
            // both included.
            const size_t blanks = 9 - static_cast<size_t>((out - at.out) - out_line) % 8;
            scan::store_bytes16(out, blanks16);
            out += blanks;
            from = tab + 1;
        }
        copy_chunk(p + from, out, mask);
        if (line_ends != 0) {
            out_line = (out - at.out) + static_cast<ptrdiff_t>(last_bit(line_ends) + 1 - from);
        }
        out += taken - from;
        p += taken;
    }
    at = ChunkPlace{p, out, static_cast<uint32_t>((p - at.p) - source_line),
                    static_cast<uint32_t>((out - at.out) - out_line)};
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
            if (!cut) {
                ChunkPlace at{p, out, stored, column};
                copy_chunks(at, end, limit, wordstar);
                p = at.p;
                out = at.out;
                stored = at.stored;
                column = at.column;
            }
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
