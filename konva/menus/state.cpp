// state.cpp -- the one instance of KONVA's program-wide state.
#include "konva/menus/state.h"

namespace konva {

KonvaState state;

}  // namespace konva
