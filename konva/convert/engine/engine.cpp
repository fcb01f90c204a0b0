// engine.cpp -- the block protocol: read, convert, write, until the source
// ends by the converter's rule; both files closed on every way out.
#include "konva/convert/engine/engine.h"

#include <cstring>

#include "platform/dos.h"

namespace konva {

// Moves a file through a converter one unit at a time: run_conversion fills blocks.input, feeds
// the converter, and OutputSink collects its output in blocks.output until a flush writes it. The
// buffers and the sink are shared by all conversions, so one must end before the next begins. A
// failed write is remembered in the sink and surfaces at the next flush.
BlockBuffers blocks;

// Clears failed_ too, or an earlier conversion's failure would suppress all writes of this one.
void OutputSink::start(int handle) {
    handle_ = handle;
    used_ = 0;
    written_ = 0;
    failed_ = false;
}

void OutputSink::put(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        // A block filled exactly is written only when more bytes come or at the next flush.
        if (used_ == kOutputBlockBytes) spill();
        size_t room = kOutputBlockBytes - used_;
        size_t part = count < room ? count : room;
        std::memcpy(blocks.output + used_, bytes, part);
        used_ += part;
        bytes += part;
        count -= part;
    }
}

void OutputSink::spill() {
    flush();
}

bool OutputSink::flush() {
    if (used_ > 0 && !failed_) {
        int32_t done = dos::write(handle_, blocks.output, static_cast<uint32_t>(used_));
        if (done != static_cast<int32_t>(used_)) failed_ = true;
        written_ += used_;
    }
    // Emptied even after a failure; otherwise put() would find no room and loop forever.
    used_ = 0;
    return !failed_;
}

bool OutputSink::write_at(uint32_t offset, const void* bytes, uint32_t count) {
    // Pending bytes must go out before the seek, or they would land at the wrong offset; the seek
    // to the end below lets later output append again.
    if (!flush()) return false;
    if (dos::seek(handle_, static_cast<int32_t>(offset), dos::kFromStart) < 0 ||
        dos::write(handle_, bytes, count) != static_cast<int32_t>(count)) {
        failed_ = true;
    }
    dos::seek(handle_, 0, dos::kFromEnd);
    return !failed_;
}

// Repeats partial reads, so fewer than `count` bytes means the source has ended, as the kShortRead
// rule needs.
int32_t read_unit(int handle, uint8_t* buffer, uint32_t count) {
    uint32_t got = 0;
    while (got < count) {
        const int32_t part = dos::read(handle, buffer + got, count - got);
        if (part < 0) return -1;
        if (part == 0) break;
        got += static_cast<uint32_t>(part);
    }
    return static_cast<int32_t>(got);
}

namespace {

OutputSink sink;

}  // namespace

ConvertResult run_conversion(BlockConverter& converter, int source_handle, int target_handle,
                             const ConvertOptions& options) {
    auto close = [&](ConvertResult result) {
        dos::close(source_handle);
        dos::close(target_handle);
        return result;
    };
    sink.start(target_handle);
    converter.begin(options, source_handle, sink);
    if (!sink.flush()) return close(ConvertResult::kWriteFailed);
    bool target_full = false;
    for (int index = 0;; ++index) {
        uint32_t asked = converter.read_size(index);
        if (asked > kReadUnitBytes) asked = kReadUnitBytes;
        std::memset(blocks.input, 0, sizeof blocks.input);
        const int32_t got = read_unit(source_handle, blocks.input, asked);
        if (got < 0) return close(ConvertResult::kReadFailed);
        // The NUL shortens only the data; the end rule still uses the full count read.
        const void* nul = std::memchr(blocks.input, 0, static_cast<size_t>(got));
        SourceBlock block{
            blocks.input,
            nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - blocks.input)
                           : static_cast<size_t>(got),
            static_cast<uint32_t>(got), index,
            converter.end_rule == EndOfSource::kShortRead ? static_cast<uint32_t>(got) < asked
                                                          : got == 0};
        const Feed said = converter.feed(block, sink);
        if (said != Feed::kGoOn) block.last = true;
        if (said == Feed::kTargetFull) target_full = true;
        // Output held back by the converter comes before the end mark.
        converter.end_block(block.last, sink);
        if (block.last && converter.eof_mark == EofMark::kAppended) sink.put(kEndOfFileMark);
        if (!sink.flush()) return close(ConvertResult::kWriteFailed);
        if (block.last) break;
    }
    converter.finish(sink);
    if (!sink.flush()) return close(ConvertResult::kWriteFailed);
    return close(target_full ? ConvertResult::kTargetFull : ConvertResult::kDone);
}

}  // namespace konva
