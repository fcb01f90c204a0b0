// replace.h -- replacing every occurrence of one byte sequence (up to 30
// bytes) by another (up to 30 bytes, or nothing) over a whole file.
//
// Matches are taken left to right and never overlap; the bytes written are
// never scanned again.  The source is read in units; the fewer than N bytes
// left at the end of a unit (N the length of the old sequence) cannot start
// a match yet, so they are moved to the front of the input block and the
// next unit is read behind them: a match split between two units is found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/bytes/byte_ops.h"

namespace konva {

constexpr size_t kMaxSequenceBytes = 30;

// The search for the old sequence: memchr on its first byte for one or two
// bytes, a skip table on its last byte (Horspool) for longer ones.
struct SequenceFinder {
    const uint8_t* old_bytes = nullptr;
    size_t length = 0;
    uint8_t skip[256] = {};
};

void prepare_finder(SequenceFinder& finder, const uint8_t* old_bytes, size_t length);

// The first position p in [from, end) where the old sequence starts and
// ends before `end`, or nullptr.  `length` must not be 0.
const uint8_t* find_sequence(const SequenceFinder& finder, const uint8_t* from, const uint8_t* end);

// The collected output: written when it holds 24970 bytes or more, so one
// new sequence always fits, and at the end.
constexpr size_t kReplaceOutputBytes = 25000;

// Copies the source to the sink with every occurrence of `old_bytes`
// replaced by `new_bytes`.  An old sequence of length 0 matches nothing (the
// target is a copy).  `block` holds at least `unit` bytes; `unit` must be
// larger than the old sequence.  A read of nothing ends the source.
StreamResult run_replace(const uint8_t* old_bytes, size_t old_length, const uint8_t* new_bytes,
                         size_t new_length, const ByteSource& source, const ByteSink& sink,
                         uint8_t* block, uint32_t unit);

}  // namespace konva
