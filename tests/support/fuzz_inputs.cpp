// fuzz_inputs.cpp -- a fuzz target's entry run over saved inputs, outside
// the fuzzer: the normal and sanitizer builds link it with each *_fuzz.cpp,
// and the tests run it over the target's seeds (fuzz_corpus/) and findings
// (fuzz_regressions/), so that every input that once failed is tried again
// by every build.
//
//   NAME_inputs SEEDS [FINDINGS]   every file of the two directories, in
//                                  name order; FINDINGS may be missing
//
// A target reports a failure by aborting, which ends the program; it fails
// too when SEEDS holds no file (a target whose seeds were not found).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s SEEDS [FINDINGS]\n", argv[0]);
        return 2;
    }
    const std::vector<std::filesystem::path> seeds = files_in(argv[1]);
    if (seeds.empty()) {
        std::fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<std::filesystem::path> inputs = seeds;
    if (argc == 3) {
        const std::vector<std::filesystem::path> findings = files_in(argv[2]);
        inputs.insert(inputs.end(), findings.begin(), findings.end());
    }
    for (const std::filesystem::path& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 1;
        }
        // The bytes are copied to a buffer of their own size, as the
        // fuzzer does, so that the sanitizers see a read past the end.
        std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
    }
    std::printf("%zu inputs\n", inputs.size());
    return 0;
}
