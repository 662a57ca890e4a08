// The questions asked before a picture's changes could be lost or a file
// replaced, and where a typed file name lands.
#pragma once

// Whether the picture has a name of its own (loaded, saved as, or given on
// the command line) or is still the new picture's "untitled.ans".
void note_picture_named(bool named);
bool picture_named();

// Before the picture is dropped (Exit, New): when it holds changes that no
// file holds, asks "Save changes to NAME?". Yes saves (through the Save As
// prompt for a picture without a name of its own) and gives true only if
// the save worked; No gives true; Cancel false. With nothing to lose it
// asks `question` (yes gives true).
bool picture_may_go(const char* question);

// Before a typed name replaces a file: true when nothing is there, or the
// user says yes to " NAME exists. Replace it?".
bool may_replace(const char* host_name);

// The file a name typed into a Save prompt stands for: a relative name is
// taken from the current picture's directory (the start directory for a
// picture without a name of its own), not from wherever the picker went,
// and a last
// component without an extension gets `extension` (".ANS"). out holds
// FILE_NAME_SIZE bytes; false when the result would not fit.
bool typed_name_to_path(const char* typed, const char* extension, char* out);

// The directory that names are taken in (see typed_name_to_path): the
// picture's own, or the start directory; "" for the current directory.
void picture_directory(char* out, int size);

// The current directory when the program started (picture_directory for a
// new picture); start_up records it.
void note_start_directory();

// Before the picture is saved over the file it was loaded cut from: true
// when it is another file, or the user says yes to " NAME has N rows, only
// 400 loaded. Save and lose the rest?" (which is asked once).
bool cut_file_may_shrink(const char* host_name);
