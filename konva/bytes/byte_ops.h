// byte_ops.h -- the byte-wise operations of Menu Two: AND, OR, XOR with an
// operand, NOT, and 8-bit rotations left or right by 1 to 7.
//
// Every operation is a fixed map of the 256 byte values.  `ByteOperation`
// holds it twice: as a 256-entry table (the plain form, used for the odd
// bytes at the end of a block and as the reference in the tests) and as a
// word-wide form that works on eight bytes at a time, which the compiler
// turns into vector code so that a block costs about as much as copying it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace konva {

enum class ByteOp : uint8_t { kAnd, kOr, kXor, kNot, kRol, kRor };

struct ByteOperation {
    // Word-wide form: rotate each byte left by `rotate_left` (0 to 7), then
    // ((b AND keep) OR set) XOR flip, each mask repeated over the 8 bytes.
    unsigned rotate_left = 0;
    uint64_t rotated_high = ~uint64_t{0};  // bits that stay in their byte after the shift
    uint64_t rotated_low = 0;              // bits that wrap round to the low end
    uint64_t keep = ~uint64_t{0};
    uint64_t set = 0;
    uint64_t flip = 0;
    uint8_t table[256] = {};
};

// `operand` is the value of AND, OR and XOR, the count (1 to 7) of the
// rotations, and is ignored by NOT.
ByteOperation make_byte_operation(ByteOp op, uint8_t operand);

// Replaces every byte of `data` by its image under `operation`.
void apply_byte_operation(const ByteOperation& operation, uint8_t* data, size_t count);

// Where Menu Two's passes read the source and write the target: the DOS
// handles in the program, memory in the tests.  Both return the byte count
// (0 at the end of the source; fewer than asked on a full disk) or -1.
struct ByteSource {
    int32_t (*read)(void* context, uint8_t* into, uint32_t count);
    void* context;
};
struct ByteSink {
    int32_t (*write)(void* context, const uint8_t* bytes, uint32_t count);
    void* context;
};

// kReadFailed: a read of the source failed; what was written is only a part.
enum class StreamResult { kDone, kWriteFailed, kReadFailed };

// The read unit of the byte operations.  The target is the same for any
// unit, so they read far more than the converters' 19999 bytes at a time:
// on the host every DOS call is a system call, and with units of 20 KB the
// calls, not the bytes, would set the pace.
constexpr uint32_t kByteOperationUnitBytes = 256 * 1024;

// Reads the source in units of up to `unit` bytes into `block` (at least
// `unit` bytes long), applies `operation` to the bytes read and writes each
// unit with one write, until a read returns nothing (kDone) or fails
// (kReadFailed).
StreamResult run_byte_operation(const ByteOperation& operation, const ByteSource& source,
                                const ByteSink& sink, uint8_t* block, uint32_t unit);

}  // namespace konva
