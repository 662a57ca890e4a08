// The binary dump (rows of 160 bytes) and plain ASCII text.
#pragma once

bool save_binary();  // false when the file could not be written completely
bool save_ascii();
bool load_binary();  // false when the file could not be opened (nothing changes)
