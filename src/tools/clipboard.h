// The clipboard of the Edit menu: Cut, Copy, Paste and Impose. The block is
// kept in a screen save area (slot), cells column by column.
#pragma once

struct ClipboardState {
  int clipboard;  // SaveSlot of the kept block, -1 when empty
};

extern ClipboardState clip;

void cut_command();
void copy_command();
void paste_command();
void impose_command();

// Place the block of a slot with its top left corner at screen cell (col,
// row): Paste writes the cells as they are, Impose lays them over the picture
// with black transparent. write_through decides whether the Canvas changes
// (1) or only the screen (0, the preview). 0 when the slot is empty, else 1.
int paste_block(int slot, int col, int row);
int impose_block(int slot, int col, int row);
