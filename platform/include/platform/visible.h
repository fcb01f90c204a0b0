// visible.h -- a name from outside made safe to show on a terminal.
#pragma once

namespace dos {

// `text`, a name or a value from outside (a host path, a member's or a
// stored name, an argument), as it may go to a terminal: each control
// character (C0, DEL, and C1 written in UTF-8) in the caret form of cat -v,
// so ESC shows as ^[, DEL as ^? and U+009B as M-^[; nothing in a name can
// then move the cursor, clear the screen or set the window's title.  The
// text lives until the fourth call after.
const char* visible(const char* text);

}  // namespace dos
