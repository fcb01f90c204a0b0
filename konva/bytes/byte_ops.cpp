// byte_ops.cpp -- AND, OR, XOR, NOT and the rotations over whole blocks.
#include "konva/bytes/byte_ops.h"

#include <cstring>

namespace konva {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;

uint64_t repeated(uint8_t value) {
    return kEveryByte * value;
}

uint8_t map_byte(const ByteOperation& op, uint8_t b) {
    uint64_t w = b;
    w = ((w << op.rotate_left) & op.rotated_high) | ((w >> (8 - op.rotate_left)) & op.rotated_low);
    w = ((w & op.keep) | op.set) ^ op.flip;
    return static_cast<uint8_t>(w);
}

}  // namespace

ByteOperation make_byte_operation(ByteOp op, uint8_t operand) {
    ByteOperation result;
    switch (op) {
        case ByteOp::kAnd:
            result.keep = repeated(operand);
            break;
        case ByteOp::kOr:
            result.set = repeated(operand);
            break;
        case ByteOp::kXor:
            result.flip = repeated(operand);
            break;
        case ByteOp::kNot:
            result.flip = ~uint64_t{0};
            break;
        case ByteOp::kRol:
            result.rotate_left = operand & 7u;
            break;
        case ByteOp::kRor:
            result.rotate_left = (8u - (operand & 7u)) & 7u;
            break;
    }
    // A left shift by s moves the top s bits of each byte into the next byte
    // up; the masks drop those and bring them back at the bottom, from the
    // matching right shift by 8 - s.
    const unsigned s = result.rotate_left;
    result.rotated_high = repeated(static_cast<uint8_t>(0xFFu << s));
    result.rotated_low = repeated(static_cast<uint8_t>(0xFFu >> (8 - s)));
    for (unsigned b = 0; b < 256; ++b)
        result.table[b] = map_byte(result, static_cast<uint8_t>(b));
    return result;
}

void apply_byte_operation(const ByteOperation& op, uint8_t* data, size_t count) {
    // Four 64-bit words a step, as one vector: every step is the same few
    // shifts and masks, so a block goes at the speed of the memory.
    using Words = uint64_t __attribute__((vector_size(32)));
    const unsigned s = op.rotate_left;
    const Words high = Words{} + op.rotated_high, low = Words{} + op.rotated_low;
    const Words keep = Words{} + op.keep, set = Words{} + op.set, flip = Words{} + op.flip;
    size_t i = 0;
    for (; i + sizeof(Words) <= count; i += sizeof(Words)) {
        Words w;
        std::memcpy(&w, data + i, sizeof w);
        w = ((w << s) & high) | ((w >> (8 - s)) & low);
        w = ((w & keep) | set) ^ flip;
        std::memcpy(data + i, &w, sizeof w);
    }
    for (; i < count; ++i)
        data[i] = op.table[data[i]];
}

StreamResult run_byte_operation(const ByteOperation& operation, const ByteSource& source,
                                const ByteSink& sink, uint8_t* block, uint32_t unit) {
    for (;;) {
        const int32_t got = source.read(source.context, block, unit);
        if (got < 0) return StreamResult::kReadFailed;
        if (got == 0) return StreamResult::kDone;
        apply_byte_operation(operation, block, static_cast<size_t>(got));
        if (sink.write(sink.context, block, static_cast<uint32_t>(got)) != got) {
            return StreamResult::kWriteFailed;
        }
    }
}

}  // namespace konva
