// One level of Undo: a snapshot of the shown rows.
#pragma once
#include <cstdint>

struct UndoState {
  std::uint8_t undo_buffer[22 * 160];  // Canvas rows undo_top to undo_top + 21
  std::int16_t undo_top;               // view_top when the snapshot was taken
  std::uint8_t snapshot_taken;         // the buffer holds a snapshot
};

extern UndoState undo;

// Copies the 22 shown Canvas rows into the undo buffer.
void take_undo_snapshot();
// Writes the snapshot back into the Canvas rows it came from (the Canvas only;
// the caller repaints). Does nothing before the first snapshot.
void restore_undo_snapshot();
// Edit menu "Undo".
void undo_command();
