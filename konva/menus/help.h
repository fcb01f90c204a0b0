// help.h -- the help and information pages, shown with '?' from either menu.
#pragma once

namespace konva {

// Shows page 0 and the pages the user picks (keys '0' to '3'); returns with
// the screen blank when the user leaves.  The caller redraws its menu.
void show_help_pages();

}  // namespace konva
