/*
 * Both methods clamp the view's top, so it stays inside the screen.
 */
#include "pc/term/view_pan.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc::term {

void ViewPan::set_rows(int terminal_rows) {
  shown_ = std::clamp(terminal_rows, 1, TEXT_ROWS);
  top_ = std::clamp(top_, 0, TEXT_ROWS - shown_);
}

bool ViewPan::follow(int row) {
  const int old = top_;
  if (row <= top_) top_ = row - 1;
  // With 24 rows shown from 0, row 23 makes top 1.
  if (row >= top_ + shown_ - 1) top_ = row - shown_ + 2;
  top_ = std::clamp(top_, 0, TEXT_ROWS - shown_);
  return top_ != old;
}

}  // namespace pc::term
