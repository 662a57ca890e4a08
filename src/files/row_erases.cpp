/*
 * Puts off the blanking of whole rows: erase_rows only stamps and stacks an erase, and
 * bring_row_up_to_date_now later carries out the newest one that covers the row. A row must be
 * brought up to date before its cells are written, or a pending erase would blank them afterwards.
 */
#include "files/row_erases.h"

#include "core/state.h"

RowErases row_erases;

void clear_row_erases() { row_erases = {}; }
ZEB_REGISTER_RESET(clear_row_erases);

namespace {

// The newest entry of stack[0..count) that covers row r, whose edges run
// monotonically: covers(edge) holds for a first run of entries only.
template <typename Covers>
const RowErase* newest_covering(const RowErase* stack, int count, Covers covers) {
  int lo = 0, hi = count;  // the first entry that does not cover r
  // With edges 10, 5 and r = 7 in the above stack, lo ends at 1, so entry 0 is returned.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (covers(stack[mid].edge)) lo = mid + 1; else hi = mid;
  }
  return lo > 0 ? &stack[lo - 1] : nullptr;
}

}  // namespace

void bring_row_up_to_date_now(int r) {
  RowErases& q = row_erases;
  q.row_checked[r] = q.erase_count;
  const RowErase* a = newest_covering(q.above, q.above_count, [r](int edge) { return edge >= r; });
  const RowErase* b = newest_covering(q.below, q.below_count, [r](int edge) { return edge <= r; });
  const RowErase* e = !a ? b : !b ? a : a->stamp > b->stamp ? a : b;
  // Entries stay stacked for other rows; repeating one already done here would wipe cells written
  // since.
  if (!e || e->stamp <= q.row_erased[r]) return;
  q.row_erased[r] = e->stamp;
  std::uint8_t* cell = canvas_cell(0, r);
  for (int c = 0; c < CANVAS_COLS; ++c, cell += 2) {
    cell[0] = 0x20;
    cell[1] = e->attr;
  }
}

void erase_rows(bool from_top, int edge, std::uint8_t attr) {
  RowErases& q = row_erases;
  edge = edge < 0 ? 0 : edge > CANVAS_ROWS - 1 ? CANVAS_ROWS - 1 : edge;
  const RowErase e{static_cast<std::int16_t>(edge), attr, ++q.erase_count};
  if (from_top) {
    while (q.above_count > 0 && q.above[q.above_count - 1].edge <= edge) --q.above_count;
    // The entries left have larger edges, so the stack cannot outgrow its array.
    q.above[q.above_count++] = e;
    if (edge == CANVAS_ROWS - 1) q.below_count = 0;  // all covered
  } else {
    while (q.below_count > 0 && q.below[q.below_count - 1].edge >= edge) --q.below_count;
    q.below[q.below_count++] = e;
    if (edge == 0) q.above_count = 0;
  }
}
