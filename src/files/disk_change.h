// The picture's file as it was when the picture was last loaded from it or
// saved to it, so that a Save does not write over changes that another
// program (another editor on the same file) made meanwhile.
#pragma once
#include <sys/stat.h>

#include <string>

// The file name was just loaded (the file as it was opened) or saved
// (as the save left it).
void note_file_loaded(const char* name);
void note_file_saved(const char* name);

// What changed in the file name since it was noted: "replaced" (another
// file has its name), "size", "time" (of its last modification), joined by
// commas; empty when nothing did, when it is gone, or when name is not the
// file noted.
std::string change_on_disk(const char* name);
