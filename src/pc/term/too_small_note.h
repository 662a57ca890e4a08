// What a terminal too small for the screen shows instead: a note of the
// size it needs and the size it has, centred.
#pragma once
#include <string>

namespace pc::term {

// Appends to out the bytes that clear a terminal of cols x rows and write
// the note there, each line broken at spaces where the terminal is
// narrower, for a screen that needs need_cols x need_rows.
void append_too_small_note(int cols, int rows, int need_cols, int need_rows, std::string& out);

}  // namespace pc::term
