// crc16.h -- the CRC-16 that libraries keep for their directory and members.
#pragma once

#include <cstddef>
#include <cstdint>

namespace filecaddy {

// CRC-16 with polynomial 0x1021 and initial value 0, as libraries store it:
// the running value over more bytes.
uint16_t crc16_update(uint16_t crc, const uint8_t* bytes, size_t count);

// The ways the CRC can be taken: eight bytes at a time through tables,
// sixty-four at a time by carry-less multiplication where the processor has
// it, and 256 at a time where it multiplies in 512-bit vectors.
// crc16_update takes the fastest there is; the tests take each.
enum class Crc16Path { kTables, kCarryLess, kWideCarryLess };
bool crc16_path_available(Crc16Path path);
uint16_t crc16_update_by(Crc16Path path, uint16_t crc, const uint8_t* bytes, size_t count);

}  // namespace filecaddy
