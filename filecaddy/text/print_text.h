// print_text.h -- the printer side of the P command, for files of the list
// or (in library mode) library members.
#pragma once

#include "filecaddy/text/line_reader.h"

namespace filecaddy {

// Asks "Print File(s) In WordStar Format (Y/N)? "; true for Y.
bool ask_wordstar_printing();

// Opens the printer device PRN: into the printer-output slot (from then on
// a drive-not-ready failure is the printer's).  false, after telling the
// user, when DOS refuses it.
bool open_printer();
// Closes the printer and empties its slot.
void close_printer();

// Prints one text: "Printing  --> <name>" on the screen, then its lines
// (at most 447 bytes each, filtered, a carriage return before each line
// feed), then a form feed.  Returns 1 when printing must stop (a write to
// the printer failed: no form feed then), 0 when the text was printed.
int print_text(LineReader& reader, const char* name, bool wordstar);

}  // namespace filecaddy
