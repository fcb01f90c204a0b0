// line_reader.cpp -- buffered line reading over dos::read.
#include "filecaddy/text/line_reader.h"

#include <algorithm>

#include "platform/byte_scan.h"
#include "platform/dos.h"

namespace filecaddy {

LineReader text_reader;

void start_reading(LineReader& reader, int handle, uint32_t limit) {
    reader.handle = handle;
    reader.remaining = limit;
    reader.next = 0;
    reader.filled = 0;
    reader.failed = false;
    reader.source = nullptr;
}

void start_reading(LineReader& reader, BlockSource& source) {
    start_reading(reader, 0);
    reader.source = &source;
}

bool refill_block(LineReader& reader) {
    if (reader.remaining == 0 || reader.failed) return false;
    const uint32_t want = std::min(reader.remaining, LineReader::kBlockBytes);
    const int32_t got = reader.source != nullptr ? reader.source->fill(reader.block, want)
                                                 : dos::read(reader.handle, reader.block, want);
    if (got < 0) reader.failed = true;
    if (got <= 0) {
        reader.remaining = 0;
        return false;
    }
    reader.next = 0;
    reader.filled = static_cast<uint32_t>(got);
    reader.remaining = reader.remaining == kWholeFile ? kWholeFile : reader.remaining - got;
    return true;
}

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

// The bytes that end a run of ordinary bytes of a line.
struct StopBytes {
    bool stops[256] = {};
    constexpr StopBytes() {
        stops['\n'] = true;
        stops['\r'] = true;
        stops[kCtrlZ] = true;
    }
};
constexpr StopBytes kStopBytes;

// Copies the bytes of [begin, end) up to the first stop byte to `out` and
// returns where it stopped (`end` when there is none).  `out` has room for
// end - begin bytes.
const uint8_t* copy_to_stop(const uint8_t* begin, const uint8_t* end, char* out) {
    const uint8_t* p = begin;
    for (; end - p >= 16; p += 16, out += 16) {
        const scan::Bytes16 bytes = scan::load_bytes16(p);
        scan::store_bytes16(out, bytes);
        const int stop =
            scan::first_set_lane((bytes == '\n') | (bytes == '\r') | (bytes == kCtrlZ));
        if (stop < 16) return p + stop;
    }
    while (p < end && !kStopBytes.stops[*p])
        *out++ = static_cast<char>(*p++);
    return p;
}

}  // namespace

size_t read_text_line(LineReader& reader, char* buffer, size_t size) {
    size_t stored = 0;
    // Runs of ordinary bytes are copied whole; the scan stops at a line feed,
    // a carriage return or a Ctrl-Z, or where the buffer is full.
    while (stored + 1 < size) {
        if (reader.next == reader.filled && !refill_block(reader)) break;
        const uint8_t* begin = reader.block + reader.next;
        const uint8_t* end =
            begin + std::min<size_t>(reader.filled - reader.next, size - 1 - stored);
        const uint8_t* stop = copy_to_stop(begin, end, buffer + stored);
        stored += stop - begin;
        reader.next += static_cast<uint32_t>(stop - begin);
        if (stop == end) continue;
        const uint8_t byte = reader.block[reader.next++];
        if (byte == kCtrlZ) break;
        if (byte == '\r') continue;
        buffer[stored++] = '\n';
        break;
    }
    buffer[stored] = '\0';
    return stored;
}

}  // namespace filecaddy
