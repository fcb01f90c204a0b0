// help.cpp -- the help and information pages.
#include "konva/help.h"

namespace konva {

void show_help_pages() {}

}  // namespace konva
