#include "pc/term/view_pan.h"

#include <gtest/gtest.h>

using pc::term::ViewPan;

// A terminal of 24 rows shows screen rows 0-23 or 1-24: reaching the last
// shown row brings row 24 in, reaching the first brings row 0 back; rows in
// between move nothing. With 25 rows or more nothing ever moves.
TEST(ViewPan, FollowsToTheRowBeyondTheEdge) {
  ViewPan v;
  v.set_rows(24);
  EXPECT_EQ(v.shown(), 24);
  EXPECT_EQ(v.top(), 0);
  struct Step {
    int row, top;
    bool moved;
  } steps[] = {{0, 0, false}, {12, 0, false}, {22, 0, false}, {23, 1, true}, {24, 1, false},
               {2, 1, false},  {1, 0, true},   {23, 1, true},  {0, 0, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(v.follow(s.row), s.moved) << s.row;
    EXPECT_EQ(v.top(), s.top) << s.row;
  }
  EXPECT_EQ(v.screen_row(0), 0);
  v.follow(24);
  EXPECT_EQ(v.screen_row(23), 24);
  v.set_rows(25);  // grown: all of it, from the top
  EXPECT_EQ(v.top(), 0);
  for (int row : {0, 24, 12}) EXPECT_FALSE(v.follow(row));
  v.set_rows(60);
  EXPECT_EQ(v.shown(), 25);
}
