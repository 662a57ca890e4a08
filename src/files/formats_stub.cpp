// STUB: inert until the file formats are built. Replace this file.
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/binary_formats.h"

bool write_ansi() { return false; }
void blank_invisible() {}
bool read_ansi() { return false; }
bool save_binary() { return false; }
bool save_ascii() { return false; }
bool load_binary() { return false; }
