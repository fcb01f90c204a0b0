// menu_one.h -- KONVA's start and its main loop: Menu One, the questions
// that choose a conversion, the file checks, the converter, "another?".
#pragma once

namespace konva {

// From the version check to the end of the program; never returns.
[[noreturn]] void run_konva();

}  // namespace konva
