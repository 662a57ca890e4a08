// The name a save writes: a chain of symbolic links followed to its end,
// and the directory of that name opened for the save's *at calls.
#pragma once

namespace safe_save {

// Follows a chain of symbolic links from path to the name that is to be
// written, into out (PATH_MAX bytes); false (errno set) for a chain too
// long or a name too long.
bool resolve_links(const char* path, char* out);

// Splits path into its directory, opened (open_directory), and its last
// name (NAME_MAX + 1 bytes); false (errno set) when either cannot be had.
bool open_parent(const char* path, int* dir, char* name);

}  // namespace safe_save
