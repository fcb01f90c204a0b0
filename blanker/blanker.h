// blanker.h -- BLANKER: shows every line of a batch file and, for each line
// that holds only the word echo, asks whether it should print a blank line.
#pragma once

#include <string>
#include <string_view>

namespace blanker {

// Whether a line holds only the word echo: 4 to 8 characters that, with
// a-z made upper case and trailing blanks removed, are "ECHO".
bool is_echo_line(std::string_view line);

// Runs the program until the user gives an empty name; never returns.
[[noreturn]] void run();

}  // namespace blanker
