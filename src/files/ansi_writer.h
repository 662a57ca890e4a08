// The ANSI writer: the Canvas as an .ANS file in the program's own dialect.
#pragma once

// Writes the Canvas to the file named by file_name. Returns false when the
// file could not be written completely (the old file is then left as it was).
bool write_ansi();
void blank_invisible();
