// expanded_text.cpp -- a compressed file read as its plain text, a block at
// a time: each block is had by expanding the file again from its start and
// keeping the bytes that follow the ones handed out before, so that viewing
// needs no room beyond one block, however long the text.  Viewing goes a
// page at a time, and the era's files are a few hundred kilobytes at most.
#include "filecaddy/text/expanded_text.h"

#include <cstdint>
#include <cstring>

#include "filecaddy/codecs/expand.h"
#include "filecaddy/core/program.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

// A stretch of a DOS file (a whole file, or a member of a library).
class StretchInput final : public codecs::ByteInput {
  public:
    StretchInput(int handle, int32_t start, uint32_t limit)
        : handle_(handle), start_(start), left_(limit) {}
    int32_t read(uint8_t* buffer, uint32_t count) override {
        if (count > left_) count = left_;
        if (count == 0) return 0;
        int32_t got = dos::read(handle_, buffer, count);
        if (got > 0) left_ -= static_cast<uint32_t>(got);
        return got;
    }
    bool rewind() override { return dos::seek(handle_, start_, dos::kFromStart) == start_; }

  private:
    int handle_;
    int32_t start_;
    uint32_t left_;
};

// Keeps the bytes from `skip` on, up to the room of `block`; stops the
// decoding once the block is full.
class BlockCapture final : public codecs::ByteOutput {
  public:
    BlockCapture(uint64_t skip, uint8_t* block, uint32_t room)
        : skip_(skip), block_(block), room_(room) {}
    int32_t write(const uint8_t* buffer, uint32_t count) override {
        uint32_t from = 0;
        if (skip_ > 0) {
            uint64_t skipped = skip_ < count ? skip_ : count;
            skip_ -= skipped;
            from = static_cast<uint32_t>(skipped);
        }
        uint32_t take = count - from < room_ - kept ? count - from : room_ - kept;
        std::memcpy(block_ + kept, buffer + from, take);
        kept += take;
        if (from + take < count) {
            full = true;
            return -1;
        }
        return static_cast<int32_t>(count);
    }
    uint32_t kept = 0;
    bool full = false;

  private:
    uint64_t skip_;
    uint8_t* block_;
    uint32_t room_;
};

class ExpandedSource final : public BlockSource {
  public:
    int32_t fill(uint8_t* block, uint32_t size) override {
        if (ended) return 0;
        StretchInput input(handle, start, limit);
        if (!input.rewind()) return -1;
        codecs::BlockReader reader;
        reader.start(input, work_area->squeeze.input);
        if (codecs::read_stream_header(work, reader) != codecs::HeaderStatus::kOk) {
            return reader.failed ? -1 : 0;
        }
        BlockCapture capture(delivered, block, size);
        codecs::BlockWriter writer;
        writer.start(capture, work_area->squeeze.output);
        codecs::ExpandResult result = codecs::expand_data(work, reader, writer);
        if (!capture.full) writer.flush();
        if (reader.failed) return -1;
        if (!capture.full) {
            ended = true;
            damaged = result.damaged || !result.checksum_matches;
        }
        delivered += capture.kept;
        return static_cast<int32_t>(capture.kept);
    }

    int handle = 0;
    int32_t start = 0;
    uint32_t limit = 0;
    uint64_t delivered = 0;
    bool ended = false;
    bool damaged = false;
    codecs::ExpandWork work;
};
ExpandedSource expanded;

}  // namespace

const char* start_text(LineReader& reader, int handle, uint32_t limit) {
    const int64_t position = dos::seek(handle, 0, dos::kFromCurrent);
    const int32_t start =
        position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
    StretchInput input(handle, start, limit);
    codecs::BlockReader header;
    header.start(input, work_area->squeeze.input);
    const bool compressed = start >= 0 && codecs::read_stream_header(expanded.work, header) ==
                                              codecs::HeaderStatus::kOk;
    dos::seek(handle, start, dos::kFromStart);
    if (!compressed) {
        start_reading(reader, handle, limit);
        return nullptr;
    }
    expanded.handle = handle;
    expanded.start = start;
    expanded.limit = limit;
    expanded.delivered = 0;
    expanded.ended = false;
    expanded.damaged = false;
    start_reading(reader, expanded);
    return expanded.work.header.stored_name;
}

bool text_was_damaged(const LineReader& reader) {
    return reader.source == &expanded && expanded.damaged;
}

}  // namespace filecaddy
