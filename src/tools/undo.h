// Undo and Redo: a history of snapshots of the shown rows.
#pragma once
#include <cstdint>

#include "core/canvas.h"

// Steps kept; a snapshot beyond them drops the oldest.
constexpr int UNDO_HISTORY = 1000;
// One snapshot: the 22 shown rows, all 80 columns.
constexpr int UNDO_BYTES = EDIT_ROWS * CANVAS_ROW_BYTES;  // 3520

struct UndoStep {
  std::int16_t top;  // view_top when the snapshot was taken
  // Canvas rows top to top + 21: as they were before the step while it is
  // done, as they were when it was undone (what Redo puts back) once undone.
  std::uint8_t rows[UNDO_BYTES];
};

struct UndoState {
  UndoStep steps[UNDO_HISTORY];  // a ring, oldest at `first`
  std::int16_t first;
  std::int16_t count;            // steps held
  std::int16_t done;             // the oldest `done` steps are done, the rest undone
  std::uint8_t snapshot_taken;   // the history holds a snapshot (count > 0)
  // Counts every change of the history (a snapshot, an Undo, a Redo, a
  // clear), so that typing can tell whether its own step is still the newest.
  std::uint32_t changes;
};

extern UndoState undo;

// Copies the 22 shown Canvas rows into a new step of the history; the steps
// that could be redone are dropped.
void take_undo_snapshot();
// Writes the newest snapshot back into the Canvas rows it came from (the
// Canvas only; the caller repaints): the rubber band of Line and Box, right
// after their press took it. Does nothing before the first snapshot or once
// that step is undone.
void restore_undo_snapshot();
// Edit menu "Undo" and Ctrl+Z: restores the newest step not yet undone,
// keeping what its rows hold now for Redo. Does nothing at the history's start.
void undo_command();
// Alt+Z: puts back what the last Undo took away.
void redo_command();
// A new picture (Load, Load from Binary, New): nothing to undo or redo.
void clear_undo_history();
