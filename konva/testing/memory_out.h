// memory_out.h -- an output in memory for the byte rules of the converters,
// for the tests and the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace konva::testing {

// Takes what a converter writes, as the engine's output sink does.
struct MemoryOut {
    std::string bytes;

    void put(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    void put(const uint8_t* p, size_t n) { bytes.append(reinterpret_cast<const char*>(p), n); }
    // Room to fill through a pointer, as the sink gives it.
    uint8_t* reserve(size_t n) {
        size_t at = bytes.size();
        bytes.resize(at + n);
        return reinterpret_cast<uint8_t*>(bytes.data()) + at;
    }
    void commit(uint8_t* end) {
        bytes.resize(static_cast<size_t>(end - reinterpret_cast<uint8_t*>(bytes.data())));
    }
    bool write_at(uint32_t offset, const void* p, uint32_t n) {
        if (bytes.size() < offset + n) bytes.resize(offset + n);
        std::memcpy(bytes.data() + offset, p, n);
        return true;
    }
};

}  // namespace konva::testing
