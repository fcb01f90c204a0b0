// line_reader.cpp -- buffered line reading over dos::read.
#include "filecaddy/commands/line_reader.h"

#include <algorithm>

#include "platform/dos.h"

namespace filecaddy {

// One reader shared by its users: starting a second text on it drops what is left of the first.
LineReader text_reader;

// Must come before the first read_text_line. Setting next equal to filled makes that call fetch a
// block; the handle stays the caller's to close.
void start_reading(LineReader& reader, int handle, uint32_t limit) {
    reader.handle = handle;
    reader.remaining = limit;
    reader.next = 0;
    reader.filled = 0;
    reader.failed = false;
}

// Refills the block; false when the text has no more bytes.
static bool refill(LineReader& reader) {
    if (reader.remaining == 0 || reader.failed) return false;
    const uint32_t want = std::min(reader.remaining, LineReader::kBlockBytes);
    const int32_t got = dos::read(reader.handle, reader.block, want);
    if (got < 0) reader.failed = true;
    if (got <= 0) {
        reader.remaining = 0;
        return false;
    }
    reader.next = 0;
    reader.filled = static_cast<uint32_t>(got);
    // kWholeFile is a marker for no limit and is never counted down.
    reader.remaining = reader.remaining == kWholeFile ? kWholeFile : reader.remaining - got;
    return true;
}

// Returns 0 at the end of the text, which includes a Ctrl-Z that begins a line; a Ctrl-Z after
// other bytes only ends that line. A line longer than size - 1 bytes continues in the next call.
size_t read_text_line(LineReader& reader, char* buffer, size_t size) {
    constexpr uint8_t kCtrlZ = 0x1A;
    size_t stored = 0;
    while (stored + 1 < size) {
        if (reader.next == reader.filled && !refill(reader)) break;
        const uint8_t byte = reader.block[reader.next++];
        if (byte == kCtrlZ) break;
        if (byte == '\r') continue;
        buffer[stored++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    buffer[stored] = '\0';
    return stored;
}

}  // namespace filecaddy
