// fuzz_support.h -- for the fuzz targets and the tests that run their
// findings again: a drive on a temporary directory, whole DOS files written
// and read, and numbers drawn from the input.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// Drive C on a temporary host directory, for as long as the object lives.
// The layer's start takes the signals that end a program; those the process
// had handlers for (a fuzzer's timer and its stop) are given back to them.
class FuzzDrive {
  public:
    FuzzDrive() {
        setenv("DOSDRIVE_C", dir_.path().c_str(), 1);
        struct sigaction before[NSIG] = {};
        for (int signal_number = 1; signal_number < NSIG; ++signal_number)
            sigaction(signal_number, nullptr, &before[signal_number]);
        dos::startup();
        for (int signal_number = 1; signal_number < NSIG; ++signal_number)
            sigaction(signal_number, &before[signal_number], nullptr);
    }
    ~FuzzDrive() { unsetenv("DOSDRIVE_C"); }
    FuzzDrive(const FuzzDrive&) = delete;
    FuzzDrive& operator=(const FuzzDrive&) = delete;

  private:
    TempDir dir_;
};

// Writes `bytes` as the DOS file `name`; false when it could not.
inline bool write_dos_file(const char* name, const std::string& bytes) {
    const int handle = dos::create(name, 0);
    if (handle < 0) return false;
    const int32_t written = dos::write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return dos::close(handle) >= 0 && written == static_cast<int32_t>(bytes.size());
}

inline std::string read_dos_file(const char* name) {
    std::string bytes;
    const int handle = dos::open(name, dos::kReadOnlyAccess);
    if (handle < 0) return bytes;
    char block[4096];
    for (int32_t got; (got = dos::read(handle, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<size_t>(got));
    dos::close(handle);
    return bytes;
}

// Numbers drawn from the input itself, so that the input alone repeats a
// failure: where a source is cut into pieces, how much a read gives.
class InputRandom {
  public:
    InputRandom(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            state_ = (state_ ^ data[i]) * 0x100000001B3ULL;
    }
    // A number from 0 to n - 1.
    size_t below(size_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>(state_ >> 33) % n;
    }

  private:
    uint64_t state_ = 0xCBF29CE484222325ULL;
};

}  // namespace test_support
