// The deferred erases of whole rows leave every row as erasing it at once
// would have: random runs of erases of either kind and of writes, checked
// row by row against a Canvas that is blanked at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "files/row_erases.h"

namespace {

using Rows = std::vector<std::uint8_t>;  // CANVAS_BYTES, as the Canvas holds them

Rows canvas_now() { return Rows(canvas.canvas, canvas.canvas + CANVAS_BYTES); }

// Rows 0..edge or edge..399, blanked at once.
void erase_at_once(Rows& rows, bool from_top, int edge, std::uint8_t attr) {
  const int e = edge < 0 ? 0 : edge > CANVAS_ROWS - 1 ? CANVAS_ROWS - 1 : edge;
  const int first = from_top ? 0 : e, last = from_top ? e : CANVAS_ROWS - 1;
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      rows[static_cast<std::size_t>(r * CANVAS_ROW_BYTES + c * 2)] = 0x20;
      rows[static_cast<std::size_t>(r * CANVAS_ROW_BYTES + c * 2 + 1)] = attr;
    }
}

bool row_matches(const Rows& want, int r) {
  return std::memcmp(canvas_cell(0, r), want.data() + r * CANVAS_ROW_BYTES, CANVAS_ROW_BYTES) == 0;
}

// 3000 random steps over rows -3..span (edges beyond the Canvas included).
void random_steps(int span, unsigned seed) {
  core::reset_all_state();
  for (int r = 0; r < CANVAS_ROWS; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      canvas_cell(c, r)[0] = static_cast<std::uint8_t>('a' + (r + c) % 26);
      canvas_cell(c, r)[1] = static_cast<std::uint8_t>(r % 251);
    }
  Rows want = canvas_now();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> op(0, 9), row(-3, span), byte(0, 255);
  for (int step = 0; step < 3000; ++step) {
    const int kind = op(rng);
    if (kind < 4) {  // an erase of either kind
      const bool from_top = kind < 2;
      const int edge = row(rng);
      const auto attr = static_cast<std::uint8_t>(byte(rng));
      erase_rows(from_top, edge, attr);
      erase_at_once(want, from_top, edge, attr);
    } else {  // a cell written on a row, which brings the row up to date first
      const int r = std::clamp(row(rng), 0, CANVAS_ROWS - 1), c = byte(rng) % CANVAS_COLS;
      bring_row_up_to_date(r);
      ASSERT_TRUE(row_matches(want, r)) << "step " << step << ", row " << r;
      canvas_cell(c, r)[0] = want[static_cast<std::size_t>(r * CANVAS_ROW_BYTES + c * 2)] = 'X';
    }
  }
  for (int r = 0; r < CANVAS_ROWS; ++r) {
    bring_row_up_to_date(r);
    ASSERT_TRUE(row_matches(want, r)) << "at the end, row " << r;
  }
}

TEST(RowErases, EveryRowEndsAsAnEagerEraseLeavesIt) {
  // Over a few rows the erases meet the same edges often; over the whole
  // Canvas, rarely.
  for (const int span : {8, 40, CANVAS_ROWS + 2})
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("span " + std::to_string(span) + ", seed " + std::to_string(seed));
      random_steps(span, seed);
      if (HasFatalFailure()) return;
    }
}

}  // namespace
