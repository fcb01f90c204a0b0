// Tests of the byte operations: the examples of the menu's help, the
// word-wide form against the table for every operation and byte, and the
// whole-file pass.
#include "konva/bytes/byte_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "konva/testing/byte_ops_test_io.h"

namespace konva {
namespace {

using Bytes = std::vector<uint8_t>;

// One example for the parameterised test. `input` and `expected` must be equally long, as both are
// repeated and compared whole; `name` becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct OpCase {
    const char* name;
    ByteOp op;
    uint8_t operand;
    Bytes input;
    Bytes expected;
};

// In rol_1, 0x81 shifts left to 0x102; the bit that leaves at the top comes back as bit 0, giving
// 0x03. A right rotation is stored as a left one: for ror_7, (8 - 7) & 7 = 1, hence the same
// results as a rotation left by 1.
const OpCase kOpCases[] = {
    {"and_0d", ByteOp::kAnd, 0x0D, {0xFF, 0x0F, 0xF0}, {0x0D, 0x0D, 0x00}},
    {"or_0d", ByteOp::kOr, 0x0D, {0xFF, 0x0F, 0xF0}, {0xFF, 0x0F, 0xFD}},
    {"xor_0d", ByteOp::kXor, 0x0D, {0xFF, 0x0F, 0xF0}, {0xF2, 0x02, 0xFD}},
    {"not", ByteOp::kNot, 0x00, {0xFF, 0x0F, 0xF0}, {0x00, 0xF0, 0x0F}},
    {"rol_1", ByteOp::kRol, 1, {0x81, 0x40, 0x01}, {0x03, 0x80, 0x02}},
    {"ror_1", ByteOp::kRor, 1, {0x81, 0x02, 0x01}, {0xC0, 0x01, 0x80}},
    {"rol_4_swaps_halves", ByteOp::kRol, 4, {0x12, 0xAB, 0xF0}, {0x21, 0xBA, 0x0F}},
    {"ror_7_is_rol_1", ByteOp::kRor, 7, {0x81, 0x40}, {0x03, 0x80}},
    {"rol_7", ByteOp::kRol, 7, {0x81, 0x03}, {0xC0, 0x81}},
};

class ByteOpExamples : public testing::TestWithParam<OpCase> {};

TEST_P(ByteOpExamples, MapsEveryByte) {
    const OpCase& c = GetParam();
    // Long enough for the word-wide loop and a tail: the example repeated.
    Bytes data, expected;
    // A three-byte input grows to 36 bytes: one 32-byte vector step, then four bytes through the
    // table.
    for (int i = 0; i < 12; ++i) {
        data.insert(data.end(), c.input.begin(), c.input.end());
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    }
    const ByteOperation operation = make_byte_operation(c.op, c.operand);
    apply_byte_operation(operation, data.data(), data.size());
    EXPECT_EQ(data, expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, ByteOpExamples, testing::ValuesIn(kOpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain meaning of each operation, written the obvious way.
uint8_t plain(ByteOp op, uint8_t operand, uint8_t b) {
    // Kept apart from the masks and table of `ByteOperation`, so that an error in those cannot
    // also hide in the expected values.
    switch (op) {
        case ByteOp::kAnd:
            return b & operand;
        case ByteOp::kOr:
            return b | operand;
        case ByteOp::kXor:
            return b ^ operand;
        case ByteOp::kNot:
            return static_cast<uint8_t>(~b);
        case ByteOp::kRol:
            // The operands are promoted to int, so the left shift keeps the bits above bit 7 and
            // the cast drops them: 0x81 by 1 gives 0x102 | 0x01 = 0x103, cut to 0x03.
            return static_cast<uint8_t>((b << operand) | (b >> (8 - operand)));
        case ByteOp::kRor:
            // The mirror image: 0x81 by 1 gives 0x40 | 0x4080 = 0x40C0, cut to 0xC0.
            return static_cast<uint8_t>((b >> operand) | (b << (8 - operand)));
    }
    return 0;
}

TEST(ByteOperation, WordWideFormAgreesWithPlainMeaningForEveryOperandAndByte) {
    // Every byte value, at an odd offset and with an odd length, so that both
    // the eight-byte steps and the tail are used.
    Bytes source(3 + 256 + 5);
    // 7 is odd, so i * 7 + 3 runs through all 256 values before one repeats, and any 256
    // neighbouring positions hold each value once.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 3);
    // Both bounds are inclusive. They are int because a uint8_t counter would wrap from 255 to 0
    // and never pass a `last` of 255.
    struct Range {
        ByteOp op;
        int first, last;
    };
    // NOT ignores its operand, so one round is enough; the rotations take counts of 1 to 7.
    const Range ranges[] = {{ByteOp::kAnd, 0, 255}, {ByteOp::kOr, 0, 255}, {ByteOp::kXor, 0, 255},
                            {ByteOp::kNot, 0, 0},   {ByteOp::kRol, 1, 7},  {ByteOp::kRor, 1, 7}};
    for (const Range& r : ranges) {
        for (int operand = r.first; operand <= r.last; ++operand) {
            const ByteOperation operation =
                make_byte_operation(r.op, static_cast<uint8_t>(operand));
            // The operation works in place, so each operand needs a fresh copy.
            Bytes data = source;
            // 261 bytes are processed: eight steps of 32 and a tail of 5. The three bytes in front
            // must come out unchanged, which the loop below checks as well.
            apply_byte_operation(operation, data.data() + 3, data.size() - 3);
            for (size_t i = 0; i < data.size(); ++i) {
                const uint8_t want =
                    i < 3 ? source[i] : plain(r.op, static_cast<uint8_t>(operand), source[i]);
                ASSERT_EQ(data[i], want) << "op " << static_cast<int>(r.op) << " operand "
                                         << operand << " byte " << int{source[i]};
            }
            // The pass above reaches the table only for its five tail bytes, so all 256 entries
            // are compared here directly.
            for (int b = 0; b < 256; ++b) {
                ASSERT_EQ(operation.table[b],
                          plain(r.op, static_cast<uint8_t>(operand), static_cast<uint8_t>(b)));
            }
        }
    }
}

using testing_io::MemorySink;
using testing_io::MemorySource;

TEST(RunByteOperation, TargetHasTheSourceLengthOneWritePerUnit) {
    // Lengths on both sides of the 16-byte unit, an exact multiple of it, and an empty source,
    // which must end as kDone without a write.
    const size_t sizes[] = {0, 1, 15, 16, 17, 48};
    for (size_t size : sizes) {
        MemorySource source;
        for (size_t i = 0; i < size; ++i)
            source.data += static_cast<char>(i);
        MemorySink sink;
        uint8_t block[16];
        const ByteOperation operation = make_byte_operation(ByteOp::kXor, 0xFF);
        ASSERT_EQ(run_byte_operation(operation, source.source(), sink.sink(), block, sizeof block),
                  StreamResult::kDone);
        ASSERT_EQ(sink.data.size(), size);
        for (size_t i = 0; i < size; ++i) {
            // XOR with 0xFF inverts each bit. The cast cuts ~i, which is as wide as size_t, down
            // to the byte stored.
            EXPECT_EQ(static_cast<uint8_t>(sink.data[i]), static_cast<uint8_t>(~i));
        }
        // The number of units rounded up: 17 bytes give (17 + 15) / 16 = 2 writes, 0 bytes give
        // none.
        EXPECT_EQ(sink.writes, static_cast<int>((size + 15) / 16)) << size;
    }
}

TEST(RunByteOperation, ShortWriteFailsAndStops) {
    MemorySource source;
    source.data.assign(100, 'x');
    MemorySink sink;
    // Two units of 16 fit and leave room for 8, so the third write comes back short.
    sink.room = 40;
    uint8_t block[16];
    EXPECT_EQ(run_byte_operation(make_byte_operation(ByteOp::kNot, 0), source.source(), sink.sink(),
                                 block, sizeof block),
              StreamResult::kWriteFailed);
    // The short write is counted too. All 100 bytes would have taken seven writes, so 3 shows that
    // the loop stopped at the failure.
    EXPECT_EQ(sink.writes, 3);
}

}  // namespace
}  // namespace konva
