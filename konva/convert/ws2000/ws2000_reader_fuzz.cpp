// ws2000_reader_fuzz.cpp -- libFuzzer target for the WordStar 2000 readers:
// any bytes as a WordStar 2000 document, converted by the four readers
// through the engine and checked as reader_fuzz_check.h says.  Built and run
// by scripts/fuzz; the seeds are in fuzz_corpus/ws2000_reader.
#include <cstdio>
#include <cstdlib>

#include "konva/testing/reader_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test_support::FuzzDrive drive;
    const std::string failure = konva::fuzz::check_ws2000_readers(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
