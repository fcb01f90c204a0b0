// document_reader_fuzz.cpp -- libFuzzer target for the document readers:
// any bytes as a WordStar, ASCII, Xywrite and WordStar 2000 source, read
// whole and in pieces and written as text, HTML and RTF, checked as
// document_fuzz_check.h says.  Built and run by scripts/fuzz; the
// seeds are in fuzz_corpus/document_reader.
#include <cstdio>
#include <cstdlib>

#include "konva/testing/document_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = konva::fuzz::check_document_readers(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
