// memory_stream.h -- byte streams over memory, for the tests, the fuzz target
// and the benchmarks: an input over a byte range and an output that collects
// into a string, optionally refusing to grow past a capacity (a full disk).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "filecaddy/codecs/squeeze/format.h"

namespace filecaddy::squeeze {

class MemoryInput final : public ByteInput {
  public:
    MemoryInput(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit MemoryInput(const std::string& bytes) : MemoryInput(bytes.data(), bytes.size()) {}
    // The bytes are not copied: they must outlive the input.
    explicit MemoryInput(std::string&&) = delete;

    int32_t read(uint8_t* buffer, uint32_t count) override {
        ++reads;
        if (reads == failing_read) return -1;
        size_t take = std::min<size_t>({count, longest_read, size_ - position_});
        if (take > 0) std::memcpy(buffer, data_ + position_, take);
        position_ += take;
        return static_cast<int32_t>(take);
    }
    bool rewind() override {
        position_ = 0;
        if (after_rewind != nullptr) {
            data_ = reinterpret_cast<const uint8_t*>(after_rewind->data());
            size_ = after_rewind->size();
        }
        return rewind_works;
    }

    bool rewind_works = true;
    int reads = 0;
    // Faults of a real file: reads that hand out at most this many bytes, the
    // read (counted from 1) that fails, other bytes from the first rewind on
    // (a file changed between two passes over it).
    size_t longest_read = static_cast<size_t>(-1);
    int failing_read = 0;
    const std::string* after_rewind = nullptr;

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

class MemoryOutput final : public ByteOutput {
  public:
    int32_t write(const uint8_t* buffer, uint32_t count) override {
        size_t take = std::min<size_t>(count, capacity - std::min(capacity, bytes.size()));
        bytes.append(reinterpret_cast<const char*>(buffer), take);
        ++writes;
        return static_cast<int32_t>(take);
    }

    std::string bytes;
    size_t capacity = static_cast<size_t>(-1);
    int writes = 0;
};

}  // namespace filecaddy::squeeze
