// menu_two.cpp -- the byte operations menu.
#include "konva/menu_two.h"

namespace konva {

MenuTwoResult menu_two() {
    return MenuTwoResult::kBackToMenuOne;
}

}  // namespace konva
