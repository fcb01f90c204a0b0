// crlzh_fuzz.cpp -- libFuzzer target for the CrLZH decoder: any bytes as a
// file, expanded through the program's expand entry, by the reference
// decoder and by the fast decoder handing out a few bytes at a time (how
// many follows from the input's size).  All three must get through without a
// fault and give the same bytes and the same result.  Built and run by
// scripts/fuzz.
//
// Only inputs that begin with the CrLZH signature are tried.
//
// The seeds in fuzz_corpus/crlzh were written by the test writer
// (filecaddy/testing/crlzh_file_writer.cpp): empty_1 and empty_2 are empty
// files of each version; text_1 and text_2 are 3000 bytes of text; random_2
// is 600 random bytes; far_1 and far_2 copy every length from the farthest
// blanks before the data, then from every high position code; runs_1 holds
// copies that overlap what they write; comment_2 has a stamp and a comment
// after its name; cut_2 is the first half of text_2.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filecaddy/testing/crlzh_testing.h"

using namespace filecaddy::crlzh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The entry would take another format's file to that format's decoder.
    if (size < 2 || data[0] != filecaddy::codecs::kSignatureByte || data[1] != kSecondByte)
        return 0;
    std::string file(reinterpret_cast<const char*>(data), size);
    testing::Expanded fast = testing::expand_file(file);
    testing::Expanded slow = testing::expand_file_by_reference(file);
    testing::Expanded pieces =
        testing::expand_file_in_pieces(file, static_cast<uint32_t>(1 + size % 97));
    for (const testing::Expanded* other : {&slow, &pieces}) {
        if (other->header != fast.header || other->bytes != fast.bytes ||
            other->result.checksum != fast.result.checksum ||
            other->result.size != fast.result.size ||
            other->result.checksum_matches != fast.result.checksum_matches ||
            other->result.damaged != fast.result.damaged) {
            std::abort();
        }
    }
    if (fast.bytes.size() != fast.result.size) std::abort();
    return 0;
}
