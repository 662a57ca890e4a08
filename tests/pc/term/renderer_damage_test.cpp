// The terminal renderer driven by the display's damage: only the damaged
// cells of a text frame are looked at, and of those only the changed ones
// are sent; a full damage (or an unknown terminal) repaints everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/term/renderer.h"

namespace {

using pc::term::OutCell;

pc::Damage none() {
  pc::Damage d;
  for (int r = 0; r < pc::TEXT_ROWS; ++r) {
    d.col0[r] = pc::TEXT_COLS;
    d.col1[r] = -1;
  }
  return d;
}

TEST(TermRendererDamage, OnlyDamagedCellsAreSent) {
  std::vector<OutCell> frame(2000, OutCell{U'.', 7, 0});
  pc::term::Renderer r;
  r.resize(80, 25, 80);
  std::string out;
  r.draw(frame.data(), none(), out);  // the terminal is unknown: everything
  EXPECT_EQ(std::count(out.begin(), out.end(), '.'), 2000);

  frame[3 * 80 + 10].ch = U'A';
  frame[5 * 80 + 20].ch = U'B';
  pc::Damage d = none();
  d.col0[3] = 8;
  d.col1[3] = 12;  // A's cell is in it, B's is not
  out.clear();
  r.draw(frame.data(), d, out);
  EXPECT_NE(out.find('A'), std::string::npos) << out;
  EXPECT_EQ(out.find('B'), std::string::npos) << out;
  EXPECT_EQ(out.find('.'), std::string::npos) << "unchanged cells of the damage are not sent: " << out;

  d = none();
  d.full = true;
  out.clear();
  r.draw(frame.data(), d, out);
  EXPECT_NE(out.find('B'), std::string::npos) << out;
}

}  // namespace
