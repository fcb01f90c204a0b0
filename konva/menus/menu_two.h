// menu_two.h -- the byte operations menu, entered with Space from the two
// format questions.
#pragma once

namespace konva {

enum class MenuTwoResult { kBackToMenuOne, kEnd, kWriteFailed };

MenuTwoResult menu_two();

}  // namespace konva
