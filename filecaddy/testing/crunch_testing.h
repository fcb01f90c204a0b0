// crunch_testing.h -- the plain reference decoder of crunched files that the
// tests compare the decoder with: written apart from it, from the format
// alone, one bit and one string at a time, with nothing shared.
#pragma once

#include <cstdint>
#include <string>

namespace filecaddy::crunch::testing {

struct ReferenceResult {
    // The file starts with the signature, a name and its NUL, and four
    // revision bytes of a version the reference knows.
    bool header_ok = false;
    std::string stored_name;
    // A code stood for nothing, or the input ended before the end code.
    bool damaged = false;
    bool checksum_read = false;
    uint16_t stored_checksum = 0;
    uint16_t checksum = 0;
    std::string plain;
};

ReferenceResult reference_uncrunch(const std::string& file);

}  // namespace filecaddy::crunch::testing

#include <vector>

namespace filecaddy::crunch::testing {

// A crunched file of the new version made by hand: the header with `name`,
// the codes packed most significant bit first at the width the decoder reads
// each at, and `trailer` (the checksum and what follows it) after the end
// code's last byte.
std::string new_crunched_file(const std::string& name, const std::vector<int>& codes,
                              const std::string& trailer, uint8_t error_detection = 0);

// The plain bytes repeat coded as the crunchers did (a byte occurring 3 to
// 255 times in a row becomes the byte, 0x90 and the count; 0x90 becomes
// 0x90 0) and LZW coded in the new version's codes, ended by 256.  For
// inputs that do not fill the table (a few thousand bytes).
std::vector<int> new_version_codes(const std::string& plain);

// A whole crunched file of the new version for `plain`, with its checksum.
std::string crunch_new(const std::string& plain, const std::string& name = "F.TXT");

}  // namespace filecaddy::crunch::testing
