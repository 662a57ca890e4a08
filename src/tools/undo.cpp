#include "tools/undo.h"

#include <cstring>

#include "core/canvas.h"
#include "core/state.h"

UndoState undo;

static void reset_undo() { std::memset(&undo, 0, sizeof undo); }
ZEB_REGISTER_RESET(reset_undo);

void take_undo_snapshot() {
  undo.undo_top = static_cast<std::int16_t>(canvas.view_top);
  std::memcpy(undo.undo_buffer, canvas_cell(0, canvas.view_top), sizeof undo.undo_buffer);
  undo.snapshot_taken = 1;
}

void restore_undo_snapshot() {
  // Before the first snapshot the buffer holds nothing that was ever shown;
  // writing it back would blank the top of the picture.
  if (undo.snapshot_taken == 0) return;
  std::memcpy(canvas_cell(0, undo.undo_top), undo.undo_buffer, sizeof undo.undo_buffer);
}

void undo_command() {
  if (undo.snapshot_taken == 0) return;
  restore_undo_snapshot();
  redraw_screen();
}
