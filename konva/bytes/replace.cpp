// replace.cpp -- sequence replacement over a whole file, in read units.
#include "konva/bytes/replace.h"

#include <algorithm>
#include <cstring>

namespace konva {

namespace {

// Output waiting to be written: the first `used` bytes are pending. Once `failed` is set, emit and
// flush do nothing more until run_replace resets it. The sink is borrowed for one run, and since
// there is a single shared instance, two runs must not overlap.
struct ReplaceOutput {
    uint8_t bytes[kReplaceOutputBytes];
    size_t used = 0;
    const ByteSink* sink = nullptr;
    bool failed = false;
};

// One instance for the whole run, like the block buffers.
ReplaceOutput replace_output;

constexpr size_t kFlushAt = kReplaceOutputBytes - kMaxSequenceBytes;

// Empty output makes no write. A short count and a negative one both mark the run as failed.
void flush(ReplaceOutput& out) {
    if (out.used == 0 || out.failed) return;
    const int32_t written =
        out.sink->write(out.sink->context, out.bytes, static_cast<uint32_t>(out.used));
    if (written != static_cast<int32_t>(out.used)) out.failed = true;
    out.used = 0;
}

void emit(ReplaceOutput& out, const uint8_t* bytes, size_t count) {
    // On entry `used` is below kFlushAt, because reaching it causes a flush that sets it to 0. At
    // least 31 bytes are therefore free and each turn makes progress, also when a long stretch has
    // to be cut over several writes.
    while (count > 0 && !out.failed) {
        const size_t take = std::min(count, kReplaceOutputBytes - out.used);
        std::memcpy(out.bytes + out.used, bytes, take);
        out.used += take;
        bytes += take;
        count -= take;
        if (out.used >= kFlushAt) flush(out);
    }
}

}  // namespace

// The finder keeps the pointer, not a copy, so the old bytes must outlive it. The length must fit
// the one-byte skip entries, which 30 does.
void prepare_finder(SequenceFinder& finder, const uint8_t* old_bytes, size_t length) {
    finder.old_bytes = old_bytes;
    finder.length = length;
    const uint8_t whole = static_cast<uint8_t>(length);
    std::memset(finder.skip, whole, sizeof finder.skip);
    // Later positions overwrite earlier ones, leaving the smallest safe step. For "abac", a first
    // gets 3 and then 1, b gets 2, and the last byte c is left out and keeps 4. Writing i + 1 <
    // length also avoids wrapping below zero for length 0.
    for (size_t i = 0; i + 1 < length; ++i) {
        finder.skip[old_bytes[i]] = static_cast<uint8_t>(length - 1 - i);
    }
}

const uint8_t* find_sequence(const SequenceFinder& finder, const uint8_t* from,
                             const uint8_t* end) {
    const size_t n = finder.length;
    const uint8_t* old_bytes = finder.old_bytes;
    // Tested before end - n is formed, which could otherwise point ahead of the buffer.
    if (end - from < static_cast<ptrdiff_t>(n)) return nullptr;
    const uint8_t* last_start = end - n;
    if (n <= 2) {
        // Short sequences skip little; memchr runs through the text in wide
        // steps and stops only at candidates.
        const uint8_t* p = from;
        while (p <= last_start) {
            // The count covers possible starts only, so p[1] below still lies before `end`.
            p = static_cast<const uint8_t*>(std::memchr(p, old_bytes[0], last_start - p + 1));
            if (p == nullptr) return nullptr;
            if (n == 1 || p[1] == old_bytes[1]) return p;
            ++p;
        }
        return nullptr;
    }
    const uint8_t last = old_bytes[n - 1];
    // Looking for "abc" in "xxabc", the byte under the last place is first a, whose skip is 2; the
    // next try starts at offset 2 and matches. No skip is 0, so the loop moves on.
    for (const uint8_t* p = from; p <= last_start;) {
        const uint8_t tail = p[n - 1];
        if (tail == last && std::memcmp(p, old_bytes, n - 1) == 0) return p;
        p += finder.skip[tail];
    }
    return nullptr;
}

StreamResult run_replace(const uint8_t* old_bytes, size_t old_length, const uint8_t* new_bytes,
                         size_t new_length, const ByteSource& source, const ByteSink& sink,
                         uint8_t* block, uint32_t unit) {
    ReplaceOutput& out = replace_output;
    // The shared output still holds the state of the previous run, perhaps a failed one.
    out.used = 0;
    out.sink = &sink;
    out.failed = false;
    SequenceFinder finder;
    prepare_finder(finder, old_bytes, old_length);
    // Bytes at the end of a unit that are too few to hold the old sequence.
    const size_t held_back = old_length == 0 ? 0 : old_length - 1;

    size_t carried = 0;
    for (;;) {
        // At most old_length - 1 bytes are carried and the unit is larger than the old sequence,
        // so there is room for new bytes. A request for none would look like the end of the
        // source.
        const int32_t got =
            source.read(source.context, block + carried, unit - static_cast<uint32_t>(carried));
        if (got < 0) return StreamResult::kReadFailed;
        if (got == 0) break;
        const size_t length = carried + static_cast<size_t>(got);
        const uint8_t* end = block + length;
        const uint8_t* p = block;
        if (old_length > 0) {
            while (const uint8_t* match = find_sequence(finder, p, end)) {
                emit(out, p, static_cast<size_t>(match - p));
                emit(out, new_bytes, new_length);
                p = match + old_length;
            }
        }
        // With "abc" sought in "xyzab", "xyz" goes out and "ab" is kept. Counting from p, behind
        // the last match, keeps bytes already replaced from being used again.
        carried = std::min(static_cast<size_t>(end - p), held_back);
        emit(out, p, static_cast<size_t>(end - p) - carried);
        if (out.failed) return StreamResult::kWriteFailed;
        // Must follow the emit, as it overwrites bytes at the front of the block; the two ranges
        // may overlap.
        std::memmove(block, end - carried, carried);
    }
    // What is left is shorter than the old sequence, so it cannot match and goes out unchanged.
    emit(out, block, carried);
    flush(out);
    return out.failed ? StreamResult::kWriteFailed : StreamResult::kDone;
}

}  // namespace konva
