// The rows of the 25-row text screen that a terminal of fewer rows (80 x 24
// is a common size) shows: a view that pans so that whatever the user
// follows (the pointer, the text cursor) never stands on a row the terminal
// does not show. It moves when that thing reaches the view's first or last
// row, so that the row beyond comes into view.
#pragma once
#include "pc/machine.h"

namespace pc::term {

class ViewPan {
 public:
  // The terminal's rows; the view shows as many screen rows, up to all.
  void set_rows(int terminal_rows);
  int top() const { return top_; }      // the screen row on the terminal's first row
  int shown() const { return shown_; }  // screen rows shown
  // The screen row shown on terminal row t (0-based).
  int screen_row(int t) const { return t + top_; }
  // What the user follows now stands on screen row `row`: pans when it is
  // the view's first or last row and there is more beyond. True when the
  // view moved.
  bool follow(int row);

 private:
  int shown_ = TEXT_ROWS;
  int top_ = 0;
};

}  // namespace pc::term
