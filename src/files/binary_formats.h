// The binary dump (rows of 160 bytes) and plain ASCII text.
#pragma once

// The dump or the text of the Canvas, as the .ANS save leaves it (the Canvas
// is rewritten the same way), written under name; file_name stays. False
// when the file could not be written completely.
bool save_binary_to(const char* name);
bool save_ascii_to(const char* name);
bool load_binary();  // false when the file could not be opened (nothing changes)
// The same from name in the directory open as dir (see read_ansi_at).
bool load_binary_at(int dir, const char* name, bool follow_link);
