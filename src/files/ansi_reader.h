// The ANSI reader: .ANS files into the Canvas.
#pragma once

// Reads the file named by file_name into the Canvas. Returns false when the
// file could not be opened (nothing is changed then).
bool read_ansi();
