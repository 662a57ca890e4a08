// The ANSI writer: the Canvas as an .ANS file in the program's own dialect.
#pragma once
#include <sys/types.h>

#include <cstdint>

#include "core/canvas.h"

// The ANSI colour digit of each PC colour 0-7; the table is its own inverse.
inline constexpr char colour_digits[] = "04261537";

// Control codes that an .ANS file cannot hold as characters: its reader takes
// them as tab, line ends, the end of the file and the start of a sequence, so
// a picture holding one would come back cut short or garbled after a save.
inline bool ansi_can_hold(std::uint8_t ch) {
  return ch != 0x09 && ch != 0x0A && ch != 0x0D && ch != 0x1A && ch != 0x1B;
}

struct AnsiWriterState {
  std::uint8_t out_attr;              // Attribute in force in the output; 0xFF none yet
  std::int16_t row_end[CANVAS_ROWS];  // last visible column 0-79 of each row, 0 if none
  std::int16_t last_row;              // last row with a visible cell, -1 if none
  std::uint32_t written;              // bytes of the file so far, before its SUB
};

extern AnsiWriterState ansi_writer;

// Writes the Canvas to the file named by file_name. Returns false when the
// file could not be written completely (the old file is then left as it was).
// The Canvas is rewritten in place (optimise_rows, blank_invisible) either way.
bool write_ansi();
// For a batch: file_name, a bare name, in the directory open as dir (which
// stays open until safe_save::settle); replaces only a regular file and
// never writes through a link (errno ELOOP for a link, EEXIST for anything
// else of that name). The file is put in place later, with the others of
// its group, by safe_save::settle.
bool write_ansi_batch_at(int dir);
// A new file file_name (a bare name) in the directory open as dir, never
// replacing one (errno EEXIST), with the permission bits mode.
bool write_ansi_new_at(int dir, mode_t mode);

// Rewrites the Canvas in place as write_ansi does, without writing a file.
void rewrite_as_saved();

// Computes row_end for every row and last_row from the Canvas.
void find_row_ends();
// Appends the shortest SGR sequence from out_attr to attr; updates out_attr.
void emit_attr(std::uint8_t attr);
// Rewrites rows 0 to count - 1 so that neighbouring cells share attributes
// where the look allows it.
void optimise_rows(int count);
// Every cell that shows nothing becomes a blank 0x20 with 0x0F.
void blank_invisible();
