// multimate_layout.h -- the file layout of a Multimate document as KONVA
// writes it: 512-byte blocks, block 1 the document summary, block 2 the page
// table and the block map, then the text in pages of linked data blocks; and
// the content bytes that carry its formatting.
//
// Block n lies at file offset 512 (n - 1).  A data block holds the number of
// the previous block of its page (0 in a page's first block), its own number
// (1 in a block closed because the source data ran out), and 510 content
// bytes; the first block of a page starts its content with the format line.
// Block numbers are single bytes, the page table has 48 entries and the block
// map covers blocks 1 to 130: a document that would need more is ended at
// the last block that fits (see `full`), and the file stays a valid document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace konva::multimate {

// Content bytes of the text.
constexpr uint8_t kHardReturn = 0xAE;
constexpr uint8_t kTab = 0xAF;
constexpr uint8_t kIndent = 0x1A;
constexpr uint8_t kCentre = 0x1D;
constexpr uint8_t kBold = 0xB2;
constexpr uint8_t kSuperscript = 0x18;
constexpr uint8_t kSubscript = 0x19;
constexpr uint8_t kUnderlineOn[2] = {0xFF, 0x01};
constexpr uint8_t kUnderlineOff[2] = {0xFF, 0x03};

constexpr size_t kBlockBytes = 512;
constexpr size_t kLinkBytes = 2;
constexpr int kFirstDataBlock = 3;
constexpr int kLastBlock = 130;  // the last block the block map has a byte for
constexpr int kMaxPages = 48;
constexpr size_t kNameBytes = 20;

// File offsets of the summary and the tables.
constexpr uint32_t kDateOffsets[2] = {404, 412};
constexpr uint32_t kPageCountOffset = 508;
constexpr uint32_t kPageTableMarkOffset = 512;
constexpr uint32_t kPageTableOffset = 513;
constexpr uint32_t kBlockMapOffset = 768;  // the byte of block n is at 767 + n
constexpr uint32_t kDataBlockMapOffset = kBlockMapOffset + kFirstDataBlock - 1;
constexpr int kDataBlockCount = kLastBlock - kFirstDataBlock + 1;

// The ruler every page starts with: 0xFF 0x03 0xB3 '1', five dots, 0xAF, six
// times seven dots and 0xAF, seven dots, 0xAE.
constexpr size_t kFormatLineBytes = 66;
namespace detail {
struct FormatLine {
    uint8_t bytes[kFormatLineBytes] = {};
    constexpr FormatLine() {
        size_t at = 0;
        auto dots = [&](int n) {
            for (int i = 0; i < n; ++i)
                bytes[at++] = '.';
        };
        bytes[at++] = 0xFF;
        bytes[at++] = 0x03;
        bytes[at++] = 0xB3;
        bytes[at++] = '1';
        dots(5);
        bytes[at++] = 0xAF;
        for (int stop = 0; stop < 6; ++stop) {
            dots(7);
            bytes[at++] = 0xAF;
        }
        dots(7);
        bytes[at++] = 0xAE;
    }
};
}  // namespace detail
inline constexpr detail::FormatLine kFormatLine{};

// Blocks per page for each kind of source.
constexpr int kTextBlocksPerPage = 6;    // WordStar, ASCII
constexpr int kWs2000BlocksPerPage = 3;  // WordStar 2000

// `Out` takes the blocks in file order through put(const uint8_t*, size_t)
// and the tables at the front through write_at(offset, bytes, count).
template <class Out>
class Document {
  public:
    // Writes blocks 1 and 2 with the tables still empty.  The document name
    // is the target name up to its first '.', at most 20 characters.
    void start(const char* target_name, int blocks_per_page, Out& out);

    // One content byte; dropped once the document is full.
    void put(uint8_t b) {
        if (at_ == kBlockBytes && !next_block()) return;
        block_[at_++] = b;
    }
    void put(const uint8_t* bytes, size_t count) {
        while (count > 0) {
            if (at_ == kBlockBytes && !next_block()) return;
            const size_t part = count < kBlockBytes - at_ ? count : kBlockBytes - at_;
            std::memcpy(block_ + at_, bytes, part);
            at_ += part;
            bytes += part;
            count -= part;
        }
    }
    // Room for content bytes stored through the pointer, then `advance` by
    // what was stored: `*count` is set to the room, at least one byte.  It
    // is the rest of the open block; with that full, a spare block whose
    // bytes `advance` puts as put() does, so that a block is opened only
    // for a byte that goes into it.
    uint8_t* room(size_t* count) {
        if (at_ == kBlockBytes) {
            *count = sizeof spare_;
            return spare_;
        }
        *count = kBlockBytes - at_;
        return block_ + at_;
    }
    void advance(size_t count) {
        if (at_ == kBlockBytes) {
            put(spare_, count);
        } else {
            at_ += count;
        }
    }

    // The source's read unit is used up: the current block ends its page.
    void end_read_unit();
    // Writes the page count, the page table and the block map.  False when
    // a write came back short.
    bool finish();

    // True once text had to be dropped because the document holds no more.
    bool full() const { return full_; }
    int page_count() const { return pages_; }

  private:
    bool next_block();
    void open_block(uint8_t previous, bool first_of_page);
    void close_block(bool last_of_page, bool source_ran_out);

    Out* out_ = nullptr;
    uint8_t block_[kBlockBytes] = {};
    size_t at_ = kBlockBytes;  // where the next content byte goes; full when no block is open
    bool open_ = false;
    bool full_ = false;
    int blocks_per_page_ = kTextBlocksPerPage;
    int current_ = kFirstDataBlock - 1;  // the number of the current block
    int blocks_in_page_ = 0;
    int pages_ = 0;
    // Blocks 1 and 2 as written at the start; the tables are filled in
    // here as blocks close and written when the document is finished.
    uint8_t front_[2 * kBlockBytes] = {};
    uint8_t spare_[kBlockBytes];
};

template <class Out>
void Document<Out>::start(const char* target_name, int blocks_per_page, Out& out) {
    *this = Document{};
    out_ = &out;
    blocks_per_page_ = blocks_per_page;
    uint8_t* const front = front_;
    std::memset(front, ' ', kNameBytes);
    for (size_t i = 0; i < kNameBytes && target_name[i] != '\0' && target_name[i] != '.'; ++i) {
        front[i] = static_cast<uint8_t>(target_name[i]);
    }
    for (uint32_t offset : kDateOffsets)
        std::memcpy(front + offset, "02/30/85", 8);
    front[kPageTableMarkOffset] = 0x02;
    front[kBlockMapOffset] = 1;  // blocks 1 and 2
    front[kBlockMapOffset + 1] = 1;
    out.put(front_, sizeof front_);
}

template <class Out>
void Document<Out>::open_block(uint8_t previous, bool first_of_page) {
    ++current_;
    block_[0] = previous;
    block_[1] = static_cast<uint8_t>(current_);
    at_ = kLinkBytes;
    if (first_of_page) {
        std::memcpy(block_ + at_, kFormatLine.bytes, kFormatLineBytes);
        at_ += kFormatLineBytes;
        blocks_in_page_ = 0;
        ++pages_;
    }
    open_ = true;
}

template <class Out>
void Document<Out>::close_block(bool last_of_page, bool source_ran_out) {
    // The content ends in zeros; a copy through room() may have stored
    // bytes past what it kept.
    std::memset(block_ + at_, 0, kBlockBytes - at_);
    if (source_ran_out) block_[1] = 1;
    front_[kDataBlockMapOffset + current_ - kFirstDataBlock] =
        last_of_page ? uint8_t{1} : static_cast<uint8_t>(current_);
    if (last_of_page) front_[kPageTableOffset + pages_ - 1] = static_cast<uint8_t>(current_);
    out_->put(block_, kBlockBytes);
    ++blocks_in_page_;
    open_ = false;
    at_ = kBlockBytes;
}

// Makes room for one more content byte: opens the first block of a page, or
// closes the full block and opens the next one.  False when the document
// has no room left; the full block then stays open, to be closed as the
// last one.
template <class Out>
bool Document<Out>::next_block() {
    if (full_) return false;
    bool page_ends = !open_ || blocks_in_page_ + 1 == blocks_per_page_;
    if (current_ + 1 > kLastBlock || (page_ends && pages_ == kMaxPages)) {
        full_ = true;
        return false;
    }
    if (!open_) {
        open_block(0, true);
        return true;
    }
    uint8_t previous = static_cast<uint8_t>(current_);
    close_block(page_ends, false);
    open_block(page_ends ? 0 : previous, page_ends);
    return true;
}

template <class Out>
void Document<Out>::end_read_unit() {
    if (open_) close_block(true, true);
}

template <class Out>
bool Document<Out>::finish() {
    if (pages_ == 0) {
        // An empty source still gives a document of one (empty) page.
        open_block(0, true);
        close_block(true, true);
    }
    // The page count, the page table and the block map in one write, with
    // the bytes between them as they were written at the start.
    front_[kPageCountOffset] = static_cast<uint8_t>(pages_);
    constexpr uint32_t kTablesEnd = kDataBlockMapOffset + kDataBlockCount;
    return out_->write_at(kPageCountOffset, front_ + kPageCountOffset,
                          kTablesEnd - kPageCountOffset);
}

}  // namespace konva::multimate
