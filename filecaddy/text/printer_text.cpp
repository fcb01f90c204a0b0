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
//
// The chunk path is written once over a few vector operations and made
// three times: with the compiler's portable 16-byte vectors, with AVX2 and
// with AVX-512, the last two for those processors only (widest_text_lanes
// chooses when the program runs).  Where a tab's blanks go follows from bit
// masks and offsets, without a branch for the first tab of a chunk, so the
// chunks of most texts pay no mispredicted jump.
#include "filecaddy/text/printer_text.h"

#include <algorithm>
#include <bit>

#include "platform/byte_scan.h"
#include "platform/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The vector work of the chunk path, once for each set of instructions it
// is made with: `classify` finds the special bytes of the 64 at `p`
// (`line_feed_too` is 0x8A under the WordStar switch, a Ctrl-Z again
// without it); `copy` copies 64 bytes ANDed with `low` (0x7F under the
// switch, 0xFF without), of which the caller keeps as many as it means to;
// `blanks` stores sixteen blanks; `first_bit` is the index of the lowest set
// bit of a mask (64 when none is) and `past_last_bit` one past the highest
// (0 when none is), both without a branch where the instructions allow.
struct PortableLanes {
    static Chunk classify(const uint8_t* p, uint8_t line_feed_too) {
        Chunk chunk{0, 0, 0, 0};
#pragma GCC unroll 4
        for (size_t i = 0; i < kChunkBytes; i += 16) {
            const scan::Bytes16 bytes = scan::load_bytes16(p + i);
            chunk.tabs |= uint64_t{scan::lane_bits(bytes == '\t')} << i;
            chunk.returns |= uint64_t{scan::lane_bits(bytes == '\r')} << i;
            chunk.feeds |= uint64_t{scan::lane_bits(bytes == '\n')} << i;
            chunk.others |= uint64_t{scan::lane_bits((bytes == 0) | (bytes == kCtrlZ) |
                                                     (bytes == line_feed_too))}
                            << i;
        }
        return chunk;
    }
    static void copy(const uint8_t* source, uint8_t* out, uint8_t low) {
        const scan::Bytes16 mask = scan::Bytes16{} + low;
#pragma GCC unroll 4
        for (size_t i = 0; i < kChunkBytes; i += 16)
            scan::store_bytes16(out + i, scan::load_bytes16(source + i) & mask);
    }
    static void blanks(uint8_t* out) {
        scan::store_bytes16(out, scan::Bytes16{} + ' ');
    }
    static size_t first_bit(uint64_t bits) {
        return static_cast<size_t>(std::countr_zero(bits));
    }
    static ptrdiff_t past_last_bit(uint64_t bits) {
        return 64 - std::countl_zero(bits);
    }
};

#if defined(__x86_64__)
// Two lanes of 32 bytes a chunk.
struct Avx2Lanes {
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static Chunk classify(const uint8_t* p,
                                                                        uint8_t line_feed_too) {
        Chunk chunk{0, 0, 0, 0};
        for (size_t i = 0; i < kChunkBytes; i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            const __m256i others = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCtrlZ))),
                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(line_feed_too))));
            chunk.tabs |= bits32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t'))) << i;
            chunk.returns |= bits32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))) << i;
            chunk.feeds |= bits32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))) << i;
            chunk.others |= bits32(others) << i;
        }
        return chunk;
    }
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static void copy(const uint8_t* source,
                                                                   uint8_t* out, uint8_t low) {
        const __m256i mask = _mm256_set1_epi8(static_cast<char>(low));
        for (size_t i = 0; i < kChunkBytes; i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(bytes, mask));
        }
    }
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static void blanks(uint8_t* out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi8(' '));
    }
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static uint64_t bits32(__m256i lanes) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
    }
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static size_t first_bit(uint64_t bits) {
        return _tzcnt_u64(bits);
    }
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] static ptrdiff_t past_last_bit(uint64_t bits) {
        return 64 - static_cast<ptrdiff_t>(_lzcnt_u64(bits));
    }
};

// One lane of 64 bytes a chunk, the comparisons giving the bit masks
// themselves.
struct Avx512Lanes {
    [[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt")]] static Chunk classify(
        const uint8_t* p, uint8_t line_feed_too) {
        const __m512i bytes = _mm512_loadu_si512(p);
        return Chunk{
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\t')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_setzero_si512()) |
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kCtrlZ)) |
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(line_feed_too)))};
    }
    [[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt")]] static void copy(
        const uint8_t* source, uint8_t* out, uint8_t low) {
        _mm512_storeu_si512(out, _mm512_and_si512(_mm512_loadu_si512(source),
                                                  _mm512_set1_epi8(static_cast<char>(low))));
    }
    [[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt")]] static void blanks(uint8_t* out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi8(' '));
    }
    [[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt")]] static size_t first_bit(
        uint64_t bits) {
        return _tzcnt_u64(bits);
    }
    [[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt")]] static ptrdiff_t past_last_bit(
        uint64_t bits) {
        return 64 - static_cast<ptrdiff_t>(_lzcnt_u64(bits));
    }
};
#endif

// Where the chunk path stands: the text at `p`, the output at `out`, and
// the current line's stored bytes and filtered length so far (of which only
// the remainder by 8 counts: the tab stops are all it is for).
struct ChunkPlace {
    const uint8_t* p;
    uint8_t* out;
    uint32_t stored;
    uint32_t column;
};

// What a chunk may need: every byte a tab of 9 blanks, and the 64 bytes
// that the copies write behind the last.
constexpr size_t kChunkRoom = kChunkBytes * 9 + kChunkBytes;
static_assert(kPrinterTextMinimumRoom >= kChunkRoom);
// The line's stored bytes below which no chunk can reach the line's limit.
constexpr uint32_t kChunkStoredLimit = kLineBytes - kChunkBytes;

// One chunk's tabs being expanded.  Offsets are from where the chunk path
// started; a byte at offset x stands in a column that is x - column_base
// modulo 8.  After a tab the column is one past a multiple of 8, so the
// tab's own offset becomes column_base; after a line end, the offset of the
// line's first byte.  So each tab's blanks follow from the offsets alone,
// and not from where the output of the tabs before it ended.
struct TabSteps {
    uint64_t tabs;       // the tabs not yet expanded
    uint64_t line_ends;  // the line feeds of paired line ends not yet passed
    size_t from;         // the first byte of the chunk not yet copied
    uint8_t* out;
    ptrdiff_t column_base;
};

// `bits` != 0 ? `yes` : `no`, worked out without a jump: the compiler
// would otherwise branch on it, and the text makes such a branch go either
// way.  On x86-64 a conditional move says so; elsewhere a mask does.
inline ptrdiff_t pick(uint64_t bits, ptrdiff_t yes, ptrdiff_t no) {
#if defined(__x86_64__)
    asm("test %[bits], %[bits]\n\tcmovnz %[yes], %[no]"
        : [no] "+r"(no)
        : [yes] "r"(yes), [bits] "r"(bits)
        : "cc");
    return no;
#else
    const ptrdiff_t mask = -static_cast<ptrdiff_t>(bits != 0);
    return (yes & mask) | (no & ~mask);
#endif
}

// Copies the chunk's bytes up to its next tab and expands the tab; with no
// tab left, copies the rest of the `taken` bytes and passes the line ends
// left.  No jump: the chunks with few tabs, most of a text, pay no
// mispredicted branch for how many they have.
template <class Lanes>
[[gnu::always_inline]] inline void tab_step(TabSteps& steps, const uint8_t* chunk, uint8_t low,
                                            ptrdiff_t chunk_offset, size_t taken) {
    const size_t first = Lanes::first_bit(steps.tabs);
    const size_t tab = taken == kChunkBytes ? first : std::min(first, taken);
    Lanes::copy(chunk + steps.from, steps.out, low);
    steps.out += tab - steps.from;
    // The line ends before the tab (all that are left when there is none).
    const uint64_t ends_before = steps.line_ends & ((steps.tabs & (0 - steps.tabs)) - 1);
    steps.line_ends ^= ends_before;
    steps.column_base =
        pick(ends_before, chunk_offset + Lanes::past_last_bit(ends_before), steps.column_base);
    // Blanks from the tab's position to the next multiple of 8, both
    // included.
    const ptrdiff_t tab_offset = chunk_offset + static_cast<ptrdiff_t>(tab);
    const size_t blanks =
        static_cast<size_t>(pick(steps.tabs, 9 - ((tab_offset - steps.column_base) & 7), 0));
    Lanes::blanks(steps.out);
    steps.out += blanks;
    steps.column_base = pick(steps.tabs, tab_offset, steps.column_base);
    steps.from = tab + (steps.tabs != 0);
    steps.tabs &= steps.tabs - 1;
}

// The first `taken` bytes of the chunk at `chunk`, whose tabs and paired
// line ends `steps` holds: the first tab (or none) without a branch, any
// others in a loop, then the bytes behind the last tab.
template <class Lanes>
[[gnu::always_inline]] inline void copy_chunk(TabSteps& steps, const uint8_t* chunk, uint8_t low,
                                              ptrdiff_t chunk_offset, size_t taken) {
    tab_step<Lanes>(steps, chunk, low, chunk_offset, taken);
    while (steps.tabs != 0)
        tab_step<Lanes>(steps, chunk, low, chunk_offset, taken);
    Lanes::copy(chunk + steps.from, steps.out, low);
    steps.out += taken - steps.from;
    steps.column_base = pick(steps.line_ends, chunk_offset + Lanes::past_last_bit(steps.line_ends),
                             steps.column_base);
}

// Goes on through whole chunks while `source_end` (the end of the bytes
// that may be read, 64 bytes behind the last chunk) and `out_limit` allow
// and the line stays short; stops at the first byte that it leaves to the
// byte-run path.
template <class Lanes>
[[gnu::always_inline]] inline void copy_chunks_with(ChunkPlace& at, const uint8_t* source_end,
                                                    uint8_t* out_limit, bool wordstar) {
    const uint8_t low = wordstar ? 0x7F : 0xFF;
    const uint8_t line_feed_too = wordstar ? kWordStarLineFeed : kCtrlZ;
    const uint8_t* p = at.p;
    // Where the current line starts, as an offset from where this call
    // started (negative while it is the line the call started in).
    ptrdiff_t line_start = -static_cast<ptrdiff_t>(at.stored);
    TabSteps steps{0, 0, 0, at.out, -static_cast<ptrdiff_t>(at.column)};
    while (source_end - p >= static_cast<ptrdiff_t>(2 * kChunkBytes) &&
           out_limit - steps.out >= static_cast<ptrdiff_t>(kChunkRoom) &&
           (p - at.p) - line_start < kChunkStoredLimit) {
        const Chunk chunk = Lanes::classify(p, line_feed_too);
        // A carriage return with its line feed right behind it in the chunk.
        const uint64_t paired = chunk.returns & chunk.feeds >> 1;
        // A return in the last lane may yet have its line feed: the chunk
        // ends before it and the next one starts there.
        const uint64_t last_lane = uint64_t{1} << 63;
        const uint64_t leave =
            chunk.others | (chunk.returns & ~paired & ~last_lane) | (chunk.feeds & ~(paired << 1));
        const ptrdiff_t chunk_offset = p - at.p;
        steps.from = 0;
        // Most chunks are taken whole: then where the next one starts does
        // not wait for what this one holds, and the processor reads it
        // ahead.
        if ((leave | (chunk.returns & last_lane)) == 0) [[likely]] {
            steps.tabs = chunk.tabs;
            steps.line_ends = paired << 1;  // the line feeds
            line_start = pick(steps.line_ends, chunk_offset + Lanes::past_last_bit(steps.line_ends),
                              line_start);
            copy_chunk<Lanes>(steps, p, low, chunk_offset, kChunkBytes);
            p += kChunkBytes;
            continue;
        }
        const size_t taken = std::min(static_cast<size_t>(std::countr_zero(leave)),
                                      kChunkBytes - static_cast<size_t>(chunk.returns >> 63));
        if (taken == 0) break;
        const uint64_t within = ~uint64_t{0} >> (kChunkBytes - taken);
        steps.tabs = chunk.tabs & within;
        steps.line_ends = paired << 1 & within;
        line_start =
            pick(steps.line_ends, chunk_offset + Lanes::past_last_bit(steps.line_ends), line_start);
        copy_chunk<Lanes>(steps, p, low, chunk_offset, taken);
        p += taken;
    }
    const ptrdiff_t offset = p - at.p;
    at = ChunkPlace{p, steps.out, static_cast<uint32_t>(offset - line_start),
                    static_cast<uint32_t>((offset - steps.column_base) & 7)};
}

using CopyChunks = void (*)(ChunkPlace&, const uint8_t*, uint8_t*, bool);

void copy_chunks_portable(ChunkPlace& at, const uint8_t* source_end, uint8_t* out_limit,
                          bool wordstar) {
    copy_chunks_with<PortableLanes>(at, source_end, out_limit, wordstar);
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]] void copy_chunks_avx2(
    ChunkPlace& at, const uint8_t* source_end, uint8_t* out_limit, bool wordstar) {
    copy_chunks_with<Avx2Lanes>(at, source_end, out_limit, wordstar);
}

[[gnu::target("avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]] void copy_chunks_avx512(
    ChunkPlace& at, const uint8_t* source_end, uint8_t* out_limit, bool wordstar) {
    copy_chunks_with<Avx512Lanes>(at, source_end, out_limit, wordstar);
}
#endif

CopyChunks chunk_path(TextLanes lanes) {
    switch (lanes) {
#if defined(__x86_64__)
        case TextLanes::kAvx512:
            return copy_chunks_avx512;
        case TextLanes::kAvx2:
            return copy_chunks_avx2;
#endif
        default:
            return copy_chunks_portable;
    }
}

}  // namespace

TextLanes widest_text_lanes() {
#if defined(__x86_64__)
    static const TextLanes widest = [] {
        // The instructions of each path and the bit scans (tzcnt with bmi,
        // lzcnt) and shifts (bmi2) they use: lzcnt came with every processor
        // that has avx2 and bmi2.
        using dos::CpuFeature;
        const bool avx2 = dos::cpu_has(CpuFeature::kAvx2) && dos::cpu_has(CpuFeature::kBmi1) &&
                          dos::cpu_has(CpuFeature::kBmi2) && dos::cpu_has(CpuFeature::kPopcnt);
        if (avx2 && dos::cpu_has(CpuFeature::kAvx512Bw) && dos::cpu_has(CpuFeature::kAvx512Vl)) {
            return TextLanes::kAvx512;
        }
        if (avx2) return TextLanes::kAvx2;
        return TextLanes::kPortable;
    }();
    return widest;
#else
    return TextLanes::kPortable;
#endif
}

void start_printer_text(PrinterText& text, bool wordstar, TextLanes lanes) {
    text = PrinterText{};
    text.wordstar = wordstar;
    text.lanes = lanes;
}

size_t make_printer_text(LineReader& reader, PrinterText& text, uint8_t* out, size_t room) {
    uint8_t* const start = out;
    uint8_t* const limit = out + room;
    // The state is worked on in locals: the output is bytes, which the
    // compiler must otherwise assume may overwrite any of it.
    const bool wordstar = text.wordstar;
    const CopyChunks copy_chunks = chunk_path(text.lanes);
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
