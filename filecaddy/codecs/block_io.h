// block_io.h -- the byte streams and block buffers through which every codec
// sees its files: a DOS file in the program, a host file in the command-line
// front, memory in the tests, the fuzz targets and the benchmarks.
#pragma once

#include <cstdint>

namespace filecaddy::codecs {

// The codecs read and write their files in blocks of this size: the two
// halves of the program's work area.
inline constexpr uint32_t kBlockSize = 10000;

class ByteInput {
  public:
    // Up to `count` bytes into `buffer`: the number read, 0 at the end,
    // negative on failure.  Fewer bytes than asked is not the end: only 0 is.
    virtual int32_t read(uint8_t* buffer, uint32_t count) = 0;
    // Moves back to the first byte; false when that fails.
    virtual bool rewind() = 0;

  protected:
    ~ByteInput() = default;
};

class ByteOutput {
  public:
    // Writes `count` bytes: the number written (short when the disk is full),
    // negative on failure.
    virtual int32_t write(const uint8_t* buffer, uint32_t count) = 0;

  protected:
    ~ByteOutput() = default;
};

// The two block buffers of kBlockSize bytes each; the program gives the two
// halves of its work area.
struct Buffers {
    uint8_t* input;
    uint8_t* output;
};

// Reads a ByteInput block by block.  The input has ended once a read gave no
// bytes, or failed (then `failed` is set); after that the source is not asked
// again.  A block may come back shorter than asked anywhere in the input.
struct BlockReader {
    ByteInput* source = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t position = 0;
    uint32_t length = 0;
    bool ended = false;
    bool failed = false;

    void start(ByteInput& input, uint8_t* block) {
        source = &input;
        buffer = block;
        position = 0;
        length = 0;
        ended = false;
        failed = false;
    }

    // The next byte, or -1 at the end of the input.
    int next() {
        if (position < length) return buffer[position++];
        if (!refill()) return -1;
        return buffer[position++];
    }

    // Reads the next block; false when the input has ended.
    bool refill() {
        position = 0;
        length = 0;
        if (ended) return false;
        int32_t got = source->read(buffer, kBlockSize);
        if (got <= 0) {
            ended = true;
            failed = got < 0;
            return false;
        }
        length = static_cast<uint32_t>(got) < kBlockSize ? static_cast<uint32_t>(got) : kBlockSize;
        return true;
    }
};

// Gathers output bytes and writes them to a ByteOutput a full block at a time.
struct BlockWriter {
    ByteOutput* sink = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t length = 0;

    void start(ByteOutput& output, uint8_t* block) {
        sink = &output;
        buffer = block;
        length = 0;
    }

    // Puts one byte, writing the full buffer first; false when that write
    // failed or came back short.
    bool put(uint8_t byte) {
        if (length == kBlockSize && !flush()) return false;
        buffer[length++] = byte;
        return true;
    }

    // Writes what the buffer holds; false when the write failed or was short.
    bool flush() {
        if (length == 0) return true;
        int32_t written = sink->write(buffer, length);
        bool whole = written >= 0 && static_cast<uint32_t>(written) == length;
        length = 0;
        return whole;
    }
};

}  // namespace filecaddy::codecs
