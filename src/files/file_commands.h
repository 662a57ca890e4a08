// The File menu's commands and Shell to DOS.
#pragma once

void new_command();
void load_command();
void save_command();
// File > Save and Ctrl+S: writes the picture under its name; false, and the
// user told, when that failed.
bool save_picture();
// Saves the picture as an ANSI file under name, which becomes its name; a
// save that fails keeps the old name and says which name failed.
bool save_as_command(const char* name);
// Save As: the prompt, the name taken beside the picture with .ANS added
// when it has no extension, the question before a file is replaced, then
// save_as_command. False when the user left or the save failed.
bool save_as_typed_name();
void save_ascii_command();
void save_binary_command();
void load_binary_command();
void shell_command();
void exit_command();

// zeb FILE: loads FILE under its name; a FILE that cannot be read leaves the
// empty picture named FILE, and one that exists is reported, since Save
// would replace it.
void open_start_file(const char* name);
