// expanded_text.h -- the text that V and W show: the bytes of a file or a
// library member, or, when those are a squeezed, crunched or CrLZH file, the
// plain bytes they expand to.
#pragma once

#include <cstdint>

#include "filecaddy/text/line_reader.h"

namespace filecaddy {

// Starts `reader` on the text at `handle` from where it stands (at most
// `limit` bytes of it).  For a compressed file it reads the expanded bytes
// and the result is the name stored in the file, for the first line of the
// view; otherwise it reads the bytes as they are and the result is nullptr.
const char* start_text(LineReader& reader, int handle, uint32_t limit = kWholeFile);

// Once `reader` has ended: the compressed file it expanded is damaged (it
// decoded only in part, or its checksum differs).
bool text_was_damaged(const LineReader& reader);

}  // namespace filecaddy
