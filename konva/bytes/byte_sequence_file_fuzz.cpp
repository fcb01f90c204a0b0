// byte_sequence_file_fuzz.cpp -- libFuzzer target for byte-sequence files:
// any bytes as a file read by Menu Two, and the sequence read used by
// replace, checked as sequence_fuzz_check.h says.  Built and run by
// scripts/fuzz; the seeds are in fuzz_corpus/byte_sequence_file.
#include <cstdio>
#include <cstdlib>

#include "konva/testing/sequence_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test_support::FuzzDrive drive;
    const std::string failure = konva::fuzz::check_sequence_file(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
