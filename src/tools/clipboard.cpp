#include "tools/clipboard.h"

#include <cstdint>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/cp437.h"
#include "pc/frontend.h"
#include "platform/console.h"
#include "tools/block_engine.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "tools/undo.h"

ClipboardState clip;

static void reset_clipboard() { clip.clipboard = -1; }
ZEB_REGISTER_RESET(reset_clipboard);

// The marked rectangle as text for the desktop's clipboard: UTF-8, a line a
// row, the blanks at the ends of the lines dropped.
static void give_selection_to_desktop() {
  pc::FrontEnd* fe = pc::front_end();
  if (!fe) return;
  std::string text;
  for (int r = selection.sel_top; r <= selection.sel_bottom; ++r) {
    std::string line;
    std::size_t kept = 0;  // bytes up to the last character that is no blank
    for (int c = selection.sel_left; c <= selection.sel_right; ++c) {
      const std::uint8_t ch = shown_cell(c, r)[0];
      const bool blank = blank_glyph(ch);
      char utf8[4];
      line.append(utf8, static_cast<std::size_t>(pc::utf8_encode(blank ? U' ' : pc::cp437_to_unicode(ch), utf8)));
      if (!blank) kept = line.size();
    }
    line.resize(kept);
    text += line;
    text += '\n';
  }
  fe->set_clipboard_text(text.c_str());
}

// Keeps the marked rectangle in the clipboard; false when nothing is marked.
// Steps shared by Cut and Copy; Cut takes its snapshot before the repaint.
static bool keep_selection(bool snapshot) {
  clip.clipboard = discard_area(clip.clipboard);
  if (selection.sel_left == -1) return false;
  if (snapshot) take_undo_snapshot();
  redraw_edit_area();  // the inverted marking gives way to the picture
  clip.clipboard = save_area(selection.sel_left, selection.sel_top, selection.sel_right,
                             selection.sel_bottom);
  give_selection_to_desktop();
  return true;
}

void cut_command() {
  if (!keep_selection(true)) return;
  mouse_call(MOUSE_HIDE);
  canvas.write_through = 1;
  for (int r = selection.sel_top; r <= selection.sel_bottom; ++r)
    for (int c = selection.sel_left; c <= selection.sel_right; ++c)
      put_cell(0x20, 0x0F, static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
  canvas.write_through = 0;
  mouse_call(MOUSE_SHOW);
}

void copy_command() { keep_selection(false); }

// The Shade Select snapshot's Cell at screen cell (col, row).
static const std::uint8_t* snapshot_cell(int col, int row) {
  return &shade.shade_snapshot[(row - 1) * 160 + col * 2];
}

// Coverage of screen cell (col, row) by the Shade Select region, 0-4.
static int cover(int col, int row) {
  if (row < 1 || row > 23 || col < 0 || col > 79) return 0;
  return shade.shade_cover[(row - 1) * 80 + col];
}

// Walks the block of slot, calling place(ch, attr, c, r) for each saved Cell
// at its destination; false when the slot is empty.
template <typename Place>
static bool for_each_cell(int slot, int col, int row, Place place) {
  const std::uint8_t* b = save_area_block(slot);
  if (!b) return false;
  const int w = b[2] - b[0], h = b[3] - b[1];
  const bool hid = pointer.pointer_shown == 1;
  if (hid) mouse_call(MOUSE_HIDE);
  const std::uint8_t* cell = b + 4;
  for (int c = col; c <= col + w; ++c)
    for (int r = row; r <= row + h; ++r, cell += 2) place(cell[1], cell[0], c, r);
  if (hid) mouse_call(MOUSE_SHOW);
  return true;
}

static bool on_shade_edge(int c, int r) {
  if (!shade.shade_active) return false;
  int n = cover(c, r);
  return n != 0 && n != 4;
}

int paste_block(int slot, int col, int row) {
  return for_each_cell(slot, col, row, [](std::uint8_t ch, std::uint8_t attr, int c, int r) {
    auto c16 = static_cast<std::int16_t>(c), r16 = static_cast<std::int16_t>(r);
    if (!on_shade_edge(c, r)) {
      put_cell(ch, attr, c16, r16);
      return;
    }
    // Partly in the region: write the cell whole, then paint back from the
    // snapshot every quadrant that was not of the region's colour.
    const std::uint8_t* keep = snapshot_cell(c, r);
    shade.shade_active = 0;
    put_cell(ch, attr, c16, r16);
    merge_cell(keep[0], keep[1], c16, r16);
    shade.shade_active = 1;
  }) ? 1 : 0;
}

int impose_block(int slot, int col, int row) {
  if (!save_area_block(slot)) return 0;
  const std::uint8_t s = engine.transparent_colour;
  engine.transparent_colour = 0;
  for_each_cell(slot, col, row, [s](std::uint8_t ch, std::uint8_t attr, int c, int r) {
    auto c16 = static_cast<std::int16_t>(c), r16 = static_cast<std::int16_t>(r);
    if (!on_shade_edge(c, r)) {
      merge_cell(ch, attr, c16, r16);
      return;
    }
    const std::uint8_t* keep = snapshot_cell(c, r);
    shade.shade_active = 0;
    merge_cell(ch, attr, c16, r16);
    engine.transparent_colour = s;
    merge_cell(keep[0], keep[1], c16, r16);
    engine.transparent_colour = 0;
    shade.shade_active = 1;
  });
  engine.transparent_colour = s;
  return 1;
}

// Paste and Impose: the block follows the pointer, held inside the edit
// area, and a press places it.
static void place_command(int (*place)(int, int, int)) {
  const std::uint8_t* b = save_area_block(clip.clipboard);
  if (!b) return;
  const std::int16_t saved_mode = engine.draw_mode;
  engine.draw_mode = 0;  // merges render block pixels, not the brush
  take_undo_snapshot();
  const int w = b[2] - b[0], h = b[3] - b[1];

  pointer.x = 0;
  pointer.y = 16;
  wait_release();  // the menu's press is not the placing press

  int last_col = -1, last_row = -1;
  while (pointer.buttons == 0) {
    mouse_call(MOUSE_TRACK);
    if (pointer.row < 1) pointer.row = 1;
    if (pointer.col >= 78 - w) pointer.col = static_cast<std::int16_t>(78 - w);
    if (pointer.row >= 22 - h) pointer.row = static_cast<std::int16_t>(22 - h);
    if (pointer.col == last_col && pointer.row == last_row) continue;
    last_col = pointer.col;
    last_row = pointer.row;
    redraw_screen();  // removes the previous preview
    place(clip.clipboard, last_col, last_row);
  }

  mouse_call(MOUSE_HIDE);
  canvas.write_through = 1;
  place(clip.clipboard, last_col, last_row);
  canvas.write_through = 0;
  mouse_call(MOUSE_SHOW);
  wait_release();

  engine.draw_mode = saved_mode;
  redraw_screen();
}

void paste_command() { place_command(paste_block); }
void impose_command() { place_command(impose_block); }
