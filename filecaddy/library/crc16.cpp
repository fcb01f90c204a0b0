// crc16.cpp -- the CRC-16 of library directories and members (polynomial
// 0x1021, first bit of each byte first, initial value 0).
//
// Taken eight bytes at a time through tables, the CRC was a third of the
// time an Add spends on a large member.  Where the processor multiplies
// without carries, sixty-four bytes are folded into four running 128-bit
// remainders at a time instead, as a CRC is a remainder of polynomials over
// two elements: a block B standing k blocks of 128 bits before the end adds
// B * x^(128k) to the message, which leaves the same remainder as its two
// halves multiplied by x^(128k+64) mod P and x^(128k) mod P.  The last
// remainder standing is then run through the tables.
#include "filecaddy/library/crc16.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/cpu.h"

namespace filecaddy {
namespace {

constexpr uint32_t kPolynomial = 0x1021;

// The CRC of one byte followed by k zero bytes, for k = 0 to 7: eight
// bytes are then folded in with eight lookups.
struct CrcTables {
    uint16_t t[8][256] = {};
    constexpr CrcTables() {
        for (int x = 0; x < 256; ++x) {
            uint16_t c = static_cast<uint16_t>(x << 8);
            for (int bit = 0; bit < 8; ++bit)
                c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ kPolynomial : c << 1);
            t[0][x] = c;
        }
        for (int k = 1; k < 8; ++k) {
            for (int x = 0; x < 256; ++x)
                t[k][x] = static_cast<uint16_t>((t[k - 1][x] << 8) ^ t[0][t[k - 1][x] >> 8]);
        }
    }
};
constexpr CrcTables kCrc;

uint16_t by_tables(uint16_t crc, const uint8_t* p, size_t count) {
    const auto& t = kCrc.t;
    for (; count >= 8; p += 8, count -= 8) {
        crc =
            static_cast<uint16_t>(t[7][p[0] ^ (crc >> 8)] ^ t[6][p[1] ^ (crc & 0xFF)] ^ t[5][p[2]] ^
                                  t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    for (; count > 0; --count)
        crc = static_cast<uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ *p++]);
    return crc;
}

#if defined(__x86_64__)

// x^n mod P.
constexpr uint64_t x_power(int n) {
    uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if ((r & 0x10000) != 0) r ^= 0x10000 | kPolynomial;
    }
    return r;
}

// The two multipliers that move a 128-bit block k blocks on.
struct Fold {
    uint64_t high;  // x^(128k+64) mod P, for the block's upper half
    uint64_t low;   // x^(128k) mod P, for its lower half
};
constexpr Fold fold_by(int blocks) {
    return {x_power(128 * blocks + 64), x_power(128 * blocks)};
}
constexpr Fold kFold1 = fold_by(1);
constexpr Fold kFold2 = fold_by(2);
constexpr Fold kFold3 = fold_by(3);
constexpr Fold kFold4 = fold_by(4);

constexpr size_t kLanes = 4;
constexpr size_t kBlockBytes = 16;

// Sixteen message bytes as a polynomial: the first byte's first bit is the
// highest power.
[[gnu::target("pclmul,ssse3")]] __m128i load_block(const uint8_t* p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

[[gnu::target("pclmul,ssse3")]] __m128i multipliers(const Fold& fold) {
    return _mm_set_epi64x(static_cast<long long>(fold.high), static_cast<long long>(fold.low));
}

[[gnu::target("pclmul,ssse3")]] __m128i fold(__m128i block, __m128i by) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x11),
                         _mm_clmulepi64_si128(block, by, 0x00));
}

// The running remainder `rest` of the message so far, then the `count`
// bytes at `p` block by block and the last few through the tables.
[[gnu::target("pclmul,ssse3")]] uint16_t finish(__m128i rest, const uint8_t* p, size_t count) {
    const __m128i by1 = multipliers(kFold1);
    for (; count >= kBlockBytes; p += kBlockBytes, count -= kBlockBytes)
        rest = _mm_xor_si128(fold(rest, by1), load_block(p));
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    alignas(16) uint8_t remainder[kBlockBytes];
    _mm_store_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(rest, reverse));
    return by_tables(by_tables(0, remainder, kBlockBytes), p, count);
}

[[gnu::target("pclmul,ssse3")]] uint16_t by_carry_less(uint16_t crc, const uint8_t* p,
                                                       size_t count) {
    if (count < 2 * kLanes * kBlockBytes) return by_tables(crc, p, count);
    // The running value stands for the first sixteen bits of the message.
    __m128i lanes[kLanes];
#pragma GCC unroll 4
    for (size_t i = 0; i < kLanes; ++i)
        lanes[i] = load_block(p + i * kBlockBytes);
    lanes[0] =
        _mm_xor_si128(lanes[0], _mm_set_epi64x(static_cast<long long>(uint64_t{crc} << 48), 0));
    p += kLanes * kBlockBytes;
    count -= kLanes * kBlockBytes;

    // The loops over the lanes are unrolled, so that the lanes stay in
    // registers instead of going through memory at every step.
    const __m128i by4 = multipliers(kFold4);
    for (; count >= kLanes * kBlockBytes;
         p += kLanes * kBlockBytes, count -= kLanes * kBlockBytes) {
#pragma GCC unroll 4
        for (size_t i = 0; i < kLanes; ++i)
            lanes[i] = _mm_xor_si128(fold(lanes[i], by4), load_block(p + i * kBlockBytes));
    }
    const __m128i rest = _mm_xor_si128(
        _mm_xor_si128(fold(lanes[0], multipliers(kFold3)), fold(lanes[1], multipliers(kFold2))),
        _mm_xor_si128(fold(lanes[2], multipliers(kFold1)), lanes[3]));
    return finish(rest, p, count);
}

// Where the processor multiplies four pairs of 64-bit halves in one
// instruction, the same folding takes 512-bit vectors: four of them, each
// four running remainders side by side, fold 256 bytes at a time.  The
// sixteen remainders are then folded into one as above.
constexpr size_t kWideBytes = 64;
constexpr size_t kWideLanes = 4;
constexpr Fold kFold16 = fold_by(16);
constexpr Fold kFold12 = fold_by(12);
constexpr Fold kFold8 = fold_by(8);

#define CRC16_WIDE_TARGET gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")

[[CRC16_WIDE_TARGET]] __m512i wide_multipliers(const Fold& fold) {
    const auto high = static_cast<long long>(fold.high);
    const auto low = static_cast<long long>(fold.low);
    return _mm512_set4_epi64(high, low, high, low);
}

// Four blocks of sixteen bytes, each as load_block makes it.
[[CRC16_WIDE_TARGET]] __m512i load_wide(const uint8_t* p) {
    // Each 128-bit lane's bytes in reverse order.
    const __m512i reverse = _mm512_set4_epi64(0x0001020304050607, 0x08090A0B0C0D0E0F,
                                              0x0001020304050607, 0x08090A0B0C0D0E0F);
    return _mm512_shuffle_epi8(_mm512_loadu_si512(p), reverse);
}

[[CRC16_WIDE_TARGET]] __m512i fold_wide(__m512i blocks, __m512i by) {
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(blocks, by, 0x11),
                            _mm512_clmulepi64_epi128(blocks, by, 0x00));
}

[[CRC16_WIDE_TARGET]] uint16_t by_wide_carry_less(uint16_t crc, const uint8_t* p, size_t count) {
    constexpr size_t kStep = kWideLanes * kWideBytes;
    if (count < 2 * kStep) return by_carry_less(crc, p, count);
    __m512i lanes[kWideLanes];
#pragma GCC unroll 4
    for (size_t i = 0; i < kWideLanes; ++i)
        lanes[i] = load_wide(p + i * kWideBytes);
    lanes[0] = _mm512_xor_si512(
        lanes[0],
        _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(uint64_t{crc} << 48), 0));
    p += kStep;
    count -= kStep;

    const __m512i by16 = wide_multipliers(kFold16);
    for (; count >= kStep; p += kStep, count -= kStep) {
#pragma GCC unroll 4
        for (size_t i = 0; i < kWideLanes; ++i)
            lanes[i] = _mm512_xor_si512(fold_wide(lanes[i], by16), load_wide(p + i * kWideBytes));
    }
    // The four vectors into one, then its four blocks into one.
    const __m512i wide =
        _mm512_xor_si512(_mm512_xor_si512(fold_wide(lanes[0], wide_multipliers(kFold12)),
                                          fold_wide(lanes[1], wide_multipliers(kFold8))),
                         _mm512_xor_si512(fold_wide(lanes[2], wide_multipliers(kFold4)), lanes[3]));
    alignas(64) __m128i blocks[4];
    _mm512_store_si512(blocks, wide);
    const __m128i rest = _mm_xor_si128(
        _mm_xor_si128(fold(blocks[0], multipliers(kFold3)), fold(blocks[1], multipliers(kFold2))),
        _mm_xor_si128(fold(blocks[2], multipliers(kFold1)), blocks[3]));
    return finish(rest, p, count);
}

#undef CRC16_WIDE_TARGET

bool has_carry_less() {
    static const bool has =
        dos::cpu_has(dos::CpuFeature::kCarryLessMultiply) && dos::cpu_has(dos::CpuFeature::kSsse3);
    return has;
}

bool has_wide_carry_less() {
    static const bool has = has_carry_less() && dos::cpu_has(dos::CpuFeature::kAvx512F) &&
                            dos::cpu_has(dos::CpuFeature::kAvx512Bw) &&
                            dos::cpu_has(dos::CpuFeature::kWideCarryLessMultiply);
    return has;
}

#else

bool has_carry_less() {
    return false;
}

bool has_wide_carry_less() {
    return false;
}

uint16_t by_carry_less(uint16_t crc, const uint8_t* p, size_t count) {
    return by_tables(crc, p, count);
}

uint16_t by_wide_carry_less(uint16_t crc, const uint8_t* p, size_t count) {
    return by_tables(crc, p, count);
}

#endif

}  // namespace

bool crc16_path_available(Crc16Path path) {
    switch (path) {
        case Crc16Path::kTables:
            return true;
        case Crc16Path::kCarryLess:
            return has_carry_less();
        case Crc16Path::kWideCarryLess:
            return has_wide_carry_less();
    }
    return false;
}

uint16_t crc16_update_by(Crc16Path path, uint16_t crc, const uint8_t* bytes, size_t count) {
    switch (path) {
        case Crc16Path::kTables:
            break;
        case Crc16Path::kCarryLess:
            return by_carry_less(crc, bytes, count);
        case Crc16Path::kWideCarryLess:
            return by_wide_carry_less(crc, bytes, count);
    }
    return by_tables(crc, bytes, count);
}

uint16_t crc16_update(uint16_t crc, const uint8_t* bytes, size_t count) {
    if (has_wide_carry_less()) return by_wide_carry_less(crc, bytes, count);
    return has_carry_less() ? by_carry_less(crc, bytes, count) : by_tables(crc, bytes, count);
}

}  // namespace filecaddy
