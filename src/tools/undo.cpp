#include "tools/undo.h"

#include <algorithm>

#include "core/state.h"

UndoState undo;

// Only the counters: the steps are written before they are read.
void clear_undo_history() {
  undo.first = 0;
  undo.count = 0;
  undo.done = 0;
  undo.snapshot_taken = 0;
  ++undo.changes;
}
ZEB_REGISTER_RESET(clear_undo_history);

namespace {

UndoStep& step(int i) { return undo.steps[(undo.first + i) % UNDO_HISTORY]; }

// Undo and Redo both exchange a step's rows with the Canvas rows it covers:
// what the Canvas held goes into the step for the way back.
void swap_with_canvas(UndoStep& s) {
  std::swap_ranges(s.rows, s.rows + UNDO_BYTES, canvas_cell(0, s.top));
}

}  // namespace

void take_undo_snapshot() {
  undo.count = undo.done;  // a new step: what was undone can no longer come back
  if (undo.count == UNDO_HISTORY) {
    undo.first = static_cast<std::int16_t>((undo.first + 1) % UNDO_HISTORY);
    --undo.count;
  }
  UndoStep& s = step(undo.count);
  s.top = static_cast<std::int16_t>(canvas.view_top);
  std::copy_n(canvas_cell(0, canvas.view_top), UNDO_BYTES, s.rows);
  ++undo.count;
  undo.done = undo.count;
  undo.snapshot_taken = 1;
  ++undo.changes;
}

void restore_undo_snapshot() {
  // Before the first snapshot there is nothing that was ever shown; once the
  // newest step is undone its rows are the ones Redo puts back.
  if (undo.count == 0 || undo.done != undo.count) return;
  const UndoStep& s = step(undo.count - 1);
  std::copy_n(s.rows, UNDO_BYTES, canvas_cell(0, s.top));
}

void undo_command() {
  if (undo.done == 0) return;
  --undo.done;
  ++undo.changes;
  swap_with_canvas(step(undo.done));
  redraw_screen();
}

void redo_command() {
  if (undo.done == undo.count) return;
  swap_with_canvas(step(undo.done));
  ++undo.done;
  ++undo.changes;
  redraw_screen();
}
