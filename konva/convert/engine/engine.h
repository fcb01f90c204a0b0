// engine.h -- the block engine every KONVA converter runs on.
//
// A conversion is one pass over the source: the input block is cleared and
// filled by one DOS read of up to 19999 bytes (so a 0 always follows the
// data), the converter turns the bytes before the first 0 into target bytes,
// and the output is written with one DOS write per block.  A converter is a
// small resumable state machine: everything it needs to continue a construct
// cut by the end of a block lives in its own members, so the target is the
// same as for one unbroken source.  Both handles are closed on every way out.
//
// A conversion is given its two open files and its options and knows nothing
// of the program around it: the menu, or any other caller, decides what to
// show for the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace konva {

constexpr uint32_t kReadUnitBytes = 19999;
constexpr size_t kInputBlockBytes = 20000;
// Room for eight times a full input block (a tab expanded to 8 blanks) and
// a stretch more, so that the usual converters write once per block; one
// that writes more makes the sink write out early, which leaves the target
// as it is.
constexpr size_t kOutputBlockBytes = 8 * kInputBlockBytes + 32768;

// What a conversion is told besides its two files: the answers to the
// questions asked before it, and the name the target was given.
struct ConvertOptions {
    // wordstar_to_xywrite: the columns of a tab stop, 0 to 9 (with 0 a run of
    // blanks stays as it is).
    uint8_t tab_width = 5;
    // wordstar_to_ascii: dot-command lines are left out.
    bool delete_dot_commands = false;
    // The Multimate writers: the target name as typed, the document name
    // being its part before the first '.'.
    const char* target_name = "";
};

enum class ConvertResult {
    kDone,
    // Done, but the target format holds no more (a Multimate document of
    // 48 pages or 128 data blocks): the rest of the source was left out.
    // The target is a complete document of what was converted.
    kTargetFull,
    kWriteFailed,  // a DOS write wrote fewer bytes than asked
    // A read of the source failed (the user chose Fail at the critical
    // error): the target holds only a part of it.
    kReadFailed,
};

// How a converter recognises the end of the source.
enum class EndOfSource {
    kShortRead,  // a block of fewer bytes than asked (the source ended) is the last
    kEmptyRead,  // the conversion ends when a read gives no bytes
};

// The DOS end-of-file mark: the end of the text in the formats that have
// one, and the padding of a file's last 128-byte record.
constexpr uint8_t kEndOfFileMark = 0x1A;

// Whether a single end-of-file mark follows the output of the last block.
enum class EofMark : bool { kNone, kAppended };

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

// Reads until `count` bytes are in or the source has ended: a read may hand
// out fewer bytes than asked before the end.  The bytes read, or -1 when a
// read failed.
int32_t read_unit(int handle, uint8_t* buffer, uint32_t count);

// One block of the source as the converter sees it.
struct SourceBlock {
    const uint8_t* data;  // the bytes before the first 0
    size_t size;
    uint32_t bytes_read;  // what the DOS read returned (a failed read is 0)
    int index;            // 0 for the first block
    bool last;            // the end rule makes this the last block
};

// What a converter says after a block.
enum class Feed : uint8_t {
    kGoOn,
    kSourceEnds,  // an end-of-file byte of the format: nothing after it is read
    kTargetFull,  // the target holds no more: nothing more is read
};

class BlockConverter {
  public:
    BlockConverter(EndOfSource end_rule, EofMark eof_mark)
        : end_rule(end_rule), eof_mark(eof_mark) {}
    virtual ~BlockConverter() = default;

    // Sets the initial state of a conversion; may write a header to `out`
    // or move `source_handle` on before the first read.
    virtual void begin(const ConvertOptions& options, int source_handle, OutputSink& out) = 0;
    // The byte count the read of block `index` asks for.
    virtual uint32_t read_size(int index) {
        (void)index;
        return kReadUnitBytes;
    }
    // Converts one block.
    virtual Feed feed(const SourceBlock& block, OutputSink& out) = 0;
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
    const EofMark eof_mark;
};

// Runs `converter` from `source_handle` to `target_handle`, both open, and
// closes both before returning.
ConvertResult run_conversion(BlockConverter& converter, int source_handle, int target_handle,
                             const ConvertOptions& options);

// A converter made of byte rules.  `Rules` has
//   feed(const uint8_t* p, const uint8_t* end, OutputSink& out), which gives
//       nothing, or false once the source's end-of-file byte is met, or a Feed;
//   begin(options, source_handle, out), or reset() when it needs nothing
//       of the conversion to start;
// and may have read_size, end_block and finish as BlockConverter has them.
template <class Rules, EndOfSource End, EofMark Mark>
class RulesConverter final : public BlockConverter {
  public:
    RulesConverter() : BlockConverter(End, Mark) {}

    void begin(const ConvertOptions& options, int source_handle, OutputSink& out) override {
        if constexpr (requires { rules_.begin(options, source_handle, out); }) {
            rules_.begin(options, source_handle, out);
        } else {
            rules_.reset();
        }
    }
    uint32_t read_size(int index) override {
        if constexpr (requires { rules_.read_size(index); }) {
            return rules_.read_size(index);
        } else {
            return kReadUnitBytes;
        }
    }
    Feed feed(const SourceBlock& block, OutputSink& out) override {
        const uint8_t* end = block.data + block.size;
        using Said = decltype(rules_.feed(block.data, end, out));
        if constexpr (std::is_same_v<Said, Feed>) {
            return rules_.feed(block.data, end, out);
        } else if constexpr (std::is_same_v<Said, bool>) {
            return rules_.feed(block.data, end, out) ? Feed::kGoOn : Feed::kSourceEnds;
        } else {
            rules_.feed(block.data, end, out);
            return Feed::kGoOn;
        }
    }
    void end_block(bool last, OutputSink& out) override {
        if constexpr (requires { rules_.end_block(last, out); }) rules_.end_block(last, out);
    }
    void finish(OutputSink& out) override {
        if constexpr (requires { rules_.finish(out); }) rules_.finish(out);
    }

  private:
    Rules rules_;
};

// The conversion by `Rules`, with one converter for the whole run: what the
// entry points of converters.h call.
template <class Rules, EndOfSource End, EofMark Mark>
ConvertResult convert_by_rules(int source_handle, int target_handle,
                               const ConvertOptions& options) {
    static RulesConverter<Rules, End, Mark> converter;
    return run_conversion(converter, source_handle, target_handle, options);
}

}  // namespace konva
