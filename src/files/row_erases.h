// The whole rows that erases in display (ESC[J) blank while a picture
// loads, blanked only when the row is next written or shown: a file of
// nothing but cursor jumps or clears then reads in time proportional to its
// length, not to its length times the Canvas.
//
// An erase blanks rows 0..edge (ESC[1J, ESC[2J) or edge..399 (ESC[0J). Of
// the erases of one kind only those that no later one covers matter, so each
// kind is a stack of at most one entry per row, the newest on top; a row's
// pending erase is the newest of the two stacks' entries that cover it.
#pragma once
#include <cstdint>

#include "core/canvas.h"

struct RowErase {
  std::int16_t edge;
  std::uint8_t attr;
  std::uint32_t stamp;  // the erase's number in the load, from 1
};
struct RowErases {
  std::uint32_t erase_count;                // erases of whole rows so far
  RowErase above[CANVAS_ROWS];              // rows 0..edge: edges fall, stamps rise
  int above_count;
  RowErase below[CANVAS_ROWS];              // rows edge..399: edges rise, stamps rise
  int below_count;
  std::uint32_t row_checked[CANVAS_ROWS];   // erase_count when the row was last brought up to date
  std::uint32_t row_erased[CANVAS_ROWS];    // stamp of the last erase done on the row
};
extern RowErases row_erases;

// No erase pending (a load starts so).
void clear_row_erases();

// Blanks rows 0..edge (from_top) or edge..399 in attr, when each is next
// brought up to date; an edge beyond the Canvas is taken to its end.
void erase_rows(bool from_top, int edge, std::uint8_t attr);

void bring_row_up_to_date_now(int r);
// Does the erases still pending for row r (0-399), if any. Inline: the
// reader asks it of every row it writes.
inline void bring_row_up_to_date(int r) {
  if (row_erases.row_checked[r] != row_erases.erase_count) bring_row_up_to_date_now(r);
}
