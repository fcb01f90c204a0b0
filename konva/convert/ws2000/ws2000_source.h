// ws2000_source.h -- where the text of a WordStar 2000 source starts, for
// the readers that pass over its header before the first read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace konva::ws2000 {

// The offset of the text after the header `head` (the first bytes of the
// source, `size` of them): the full header's length, or the short header's
// for a document that starts with exactly that one (as the ASCII writer
// makes it), whose text would otherwise lose its first 132 bytes.
size_t text_offset(const uint8_t* head, size_t size);

// Puts the source handle at the start of the text: reads the header's
// length from the start of the file and seeks to `text_offset` of it.
void skip_header(int handle);

}  // namespace konva::ws2000
