// A picture whose load was cut at the Canvas's 400 rows, and the file it
// came from: a save over that file would drop the rows the Canvas cannot
// hold, so it is asked first.
#pragma once
#include <cstdint>

// After an ANSI load: remembers the file as it was opened (last_file_opened)
// when the reader had to cut it (ansi_reader.rows_cut), forgets any earlier
// one otherwise.
void note_ansi_load();
// The picture no longer comes from a cut load (New, Load from Binary).
void forget_cut_load();
// Whether name is the file the picture was loaded cut from (the same file,
// by whatever name); *rows is then how many rows it has.
bool is_cut_file(const char* name, std::int32_t* rows);
