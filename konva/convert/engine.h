// engine.h -- the block engine every KONVA converter runs on.
//
// A conversion is one pass over the source: the input block is cleared and
// filled by one DOS read of up to 19999 bytes (so a 0 always follows the
// data), the converter turns the bytes before the first 0 into target bytes,
// and the output is written with one DOS write per block.  A converter is a
// small resumable state machine: everything it needs to continue a construct
// cut by the end of a block lives in its own members, so the target is the
// same as for one unbroken source.  Both handles are closed on every way out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace konva {

constexpr uint32_t kReadUnitBytes = 19999;
constexpr size_t kInputBlockBytes = 20000;
// Room for eight times a full input block (a tab expanded to 8 blanks) and
// a stretch more, so that the usual converters write once per block; one
// that writes more makes the sink write out early, which leaves the target
// as it is.
constexpr size_t kOutputBlockBytes = 8 * kInputBlockBytes + 32768;

enum class ConvertResult { kDone, kWriteFailed };

// How a converter recognises the end of the source.
enum class EndOfSource {
    kShortRead,  // a read of fewer bytes than asked is the last block
    kEmptyRead,  // the conversion ends when a read gives no bytes
};

// The block buffers, shared by the converters and the byte operations.
struct BlockBuffers {
    uint8_t input[kInputBlockBytes];
    uint8_t output[kOutputBlockBytes];
};
extern BlockBuffers blocks;

// The output block and the target handle behind it.
class OutputSink {
  public:
    // Makes the output block empty and `handle` the target.
    void start(int handle);

    void put(uint8_t byte) {
        if (used_ == kOutputBlockBytes) spill();
        blocks.output[used_++] = byte;
    }
    void put(const uint8_t* bytes, size_t count);
    // A text of bytes, for the codes and commands of a format.
    template <size_t N>
    void put_bytes(const uint8_t (&bytes)[N]) {
        put(bytes, N);
    }

    // Room for `count` more bytes (count <= kOutputBlockBytes), the block
    // written out first when it lacks it: a converter that knows how much one
    // stretch of input can give fills that room directly, then commits the
    // end of what it stored.
    uint8_t* reserve(size_t count) {
        if (kOutputBlockBytes - used_ < count) spill();
        return blocks.output + used_;
    }
    void commit(uint8_t* end) { used_ = static_cast<size_t>(end - blocks.output); }

    // Writes what the output block holds in one DOS write.  False once a
    // write has come back short; from then on nothing more is written.
    bool flush();
    bool failed() const { return failed_; }

    // For formats with a file layout of their own: writes `count` bytes at
    // file offset `offset` (after writing out what is held) and puts the file
    // position back at the end of the file.  False after a short write.
    bool write_at(uint32_t offset, const void* bytes, uint32_t count);
    int handle() const { return handle_; }
    // Bytes handed to the sink so far in this conversion (the file size the
    // target will have when everything is written).
    uint64_t total() const { return written_ + used_; }

  private:
    void spill();

    int handle_ = -1;
    size_t used_ = 0;
    uint64_t written_ = 0;
    bool failed_ = false;
};

// One block of the source as the converter sees it.
struct SourceBlock {
    const uint8_t* data;  // the bytes before the first 0
    size_t size;
    uint32_t bytes_read;  // what the DOS read returned (a failed read is 0)
    int index;            // 0 for the first block
    bool last;            // the end rule makes this the last block
};

class BlockConverter {
  public:
    BlockConverter(EndOfSource end_rule, bool append_eof_mark)
        : end_rule(end_rule), append_eof_mark(append_eof_mark) {}
    virtual ~BlockConverter() = default;

    // Sets the initial state of a conversion; may write a header to `out`
    // or seek the source before its first read.
    virtual void begin(OutputSink& out) = 0;
    // The byte count the read of block `index` asks for.
    virtual uint32_t read_size(int index) {
        (void)index;
        return kReadUnitBytes;
    }
    // Converts one block.  Returns false when the source ends inside it (an
    // end-of-file byte of the format): nothing after it is read.
    virtual bool feed(const SourceBlock& block, OutputSink& out) = 0;
    // After every block's bytes, before the block is written out (a format
    // with pages of its own may close one here).  `last` is true for the
    // final block of the source.
    virtual void end_block(bool last, OutputSink& out) {
        (void)last;
        (void)out;
    }
    // After the last block has been written: tables a format keeps at the
    // front of its file (written with OutputSink::write_at).
    virtual void finish(OutputSink& out) { (void)out; }

    const EndOfSource end_rule;
    const bool append_eof_mark;  // a single 0x1A after the last block's output
};

// Runs `converter` from state.source_handle to state.target_handle, both
// open; closes both before returning.  kWriteFailed when a DOS write wrote
// fewer bytes than asked.
ConvertResult run_conversion(BlockConverter& converter);

}  // namespace konva
