// view_text.h -- the viewer of the V and W commands, for a file of the list
// or (in library mode) a library member.
#pragma once

#include "filecaddy/text/line_reader.h"

namespace filecaddy {

// Shows the text that `reader` reads: the key help, one page, then a page
// for Space, a line for any other key, until Esc.  Lines of at most 79
// bytes, tabs expanded, bit 7 cleared when `wordstar` is set; "End Of File."
// once the text has ended, after a word that it is damaged when it is the
// text of a damaged compressed file.  A `stored_name` (the name in a
// compressed file, see start_text) is the first line.  Opens and closes
// nothing.
void view_text(LineReader& reader, bool wordstar, const char* stored_name = nullptr);

}  // namespace filecaddy
