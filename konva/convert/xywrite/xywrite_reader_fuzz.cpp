// xywrite_reader_fuzz.cpp -- libFuzzer target for the Xywrite readers: any
// bytes as an Xywrite document, converted by both readers through the
// engine and checked as reader_fuzz_check.h says.  Built and run by
// scripts/fuzz; the seeds are in fuzz_corpus/xywrite_reader.
#include <cstdio>
#include <cstdlib>

#include "konva/testing/reader_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test_support::FuzzDrive drive;
    const std::string failure = konva::fuzz::check_xywrite_readers(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
