// line_reader.h -- text lines read from a DOS file handle through a block
// buffer, for the viewer and the printer (files and library members).
#pragma once

#include <cstddef>
#include <cstdint>

namespace filecaddy {

// Where a reader's blocks come from when the text is not the bytes of its
// handle (an expanded compressed file).
class BlockSource {
  public:
    // Up to `size` bytes of the text into `block`: the number, 0 at its end,
    // negative when DOS refused a read.
    virtual int32_t fill(uint8_t* block, uint32_t size) = 0;

  protected:
    ~BlockSource() = default;
};

// The state of one text being read.  The handle belongs to the caller (it is
// kept in a shared file slot); the reader only reads from it, from the
// position the handle stood at when reading started, and never more than
// `limit` bytes (a library member is a stretch of its library).
struct LineReader {
    // Whole blocks of 64 KiB, which the host reads fastest.
    static constexpr uint32_t kBlockBytes = 64 * 1024;

    int handle = 0;
    uint32_t remaining = 0;         // bytes the source may still supply
    uint32_t next = 0;              // first unread byte of `block`
    uint32_t filled = 0;            // bytes in `block`
    bool failed = false;            // a read was refused by DOS
    BlockSource* source = nullptr;  // nullptr: the bytes of `handle`
    uint8_t block[kBlockBytes];
};

constexpr uint32_t kWholeFile = 0xFFFFFFFF;

// The reader of the text being viewed or printed (a file of the list or a
// library member); one command uses it at a time.
extern LineReader text_reader;

// Starts reading `handle` from its current position.
void start_reading(LineReader& reader, int handle, uint32_t limit = kWholeFile);

// Starts reading the text that `source` gives.
void start_reading(LineReader& reader, BlockSource& source);

// Reads the next block of the text into `block` once every byte of the one
// before is used: false when the text has no more bytes (or DOS refused the
// read, which sets `failed`).  For readers of the text other than
// read_text_line; `next` is theirs to move forward.
bool refill_block(LineReader& reader);

// Reads one line into `buffer` (of `size` bytes, at least 2) and returns the
// number of bytes stored; 0 means no line, the end of the text.  Bytes are
// stored until size - 1 are stored, the text ends, a Ctrl-Z (0x1A, not
// stored) is read, or a line feed (stored) is read.  Carriage returns are
// never stored.  The bytes are ended with a NUL.  A Ctrl-Z after some bytes
// ends only that line; the next call goes on behind it.  A read that DOS
// refuses ends the text (and sets `failed`).
size_t read_text_line(LineReader& reader, char* buffer, size_t size);

}  // namespace filecaddy
