// crc16_test.cpp -- the library CRC against its bitwise definition, by every
// way it can be taken on this processor, for lengths on both sides of each
// piece the fast ways take at once, and carried from one call to the next.
#include "filecaddy/library/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace filecaddy {
namespace {

// The CRC one bit at a time.
uint16_t plain_crc(const std::string& bytes) {
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

TEST(LibraryCrc, MatchesTheBitwiseFormByEveryPath) {
    std::mt19937 random(7);
    std::string bytes(20000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (Crc16Path path : {Crc16Path::kTables, Crc16Path::kCarryLess, Crc16Path::kWideCarryLess}) {
        if (!crc16_path_available(path)) continue;
        const int way = static_cast<int>(path);
        const std::string check = "123456789";
        EXPECT_EQ(crc16_update_by(path, 0, reinterpret_cast<const uint8_t*>(check.data()), 9),
                  0x31C3)
            << way;
        // Lengths about blocks of 8, 16, 64 and 256 bytes, the 128 below
        // which the tables serve and the 512 below which the 64-byte steps
        // do, the whole of a transfer block, and the value carried on from
        // a first piece of each length (the second piece starting at any
        // alignment).
        for (size_t length : {0,   1,   2,   7,   8,   9,   15,  16,   17,   63,   64,    65,
                              127, 128, 129, 143, 144, 191, 192, 193,  255,  256,  257,   511,
                              512, 513, 527, 528, 767, 768, 769, 1000, 1024, 1279, 19999, 20000}) {
            const std::string part = bytes.substr(0, length);
            const uint16_t expected = plain_crc(part);
            EXPECT_EQ(crc16_update_by(path, 0, data, length), expected) << way << " " << length;
            for (size_t first :
                 {size_t{1}, size_t{3}, length / 2, length > 130 ? length - 129 : 0}) {
                if (first > length) continue;
                const uint16_t running = crc16_update_by(path, 0, data, first);
                EXPECT_EQ(crc16_update_by(path, running, data + first, length - first), expected)
                    << way << " " << length << " after " << first;
            }
        }
    }
    EXPECT_EQ(crc16_update(0, data, bytes.size()), plain_crc(bytes));
}

}  // namespace
}  // namespace filecaddy
