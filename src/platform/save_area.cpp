/*
 * Copies rectangles of the text screen into heap blocks and puts them back later. save_area claims
 * a free slot and returns its number; the caller hands that to restore_area, which redraws the
 * cells and frees the slot, or to discard_area, which frees it without drawing. save_area_block
 * lends the bytes for reading, and that pointer is valid only until the slot is restored,
 * discarded or reset.
 */
#include "platform/save_area.h"

#include <cstdio>
#include <new>

#include "core/canvas.h"
#include "core/state.h"
#include "platform/mouse.h"
#include "platform/screen.h"

SaveAreas save_areas;

static void reset_save_areas() {
  for (int i = 0; i < SAVE_SLOTS; ++i) {
    delete[] save_areas.block[i];
    save_areas.block[i] = nullptr;
    save_areas.in_use[i] = 0;
  }
}
ZEB_REGISTER_RESET(reset_save_areas);

// The block keeps its coordinates in bytes; a coordinate outside that range
// (no caller passes one) is held to it so that the block always describes
// exactly the cells it holds.
static int to_byte_range(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int save_area(int x1, int y1, int x2, int y2) {
  x1 = to_byte_range(x1);
  y1 = to_byte_range(y1);
  x2 = to_byte_range(x2);
  y2 = to_byte_range(y2);
  if (x2 < x1) { int t = x1; x1 = x2; x2 = t; }
  if (y2 < y1) { int t = y1; y1 = y2; y2 = t; }
  int slot = -1;
  for (int i = 0; i < SAVE_SLOTS; ++i)
    if (!save_areas.in_use[i]) { slot = i; break; }
  if (slot < 0) {
    std::fputs("\aerror in save_area / no saves left..\n", stdout);
    std::fflush(stdout);
    return -1;
  }
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // Two bytes per cell after the four coordinates: columns 2-4 by rows 1-2 give w 3, h 2 and 16
  // bytes.
  std::uint8_t* b = new (std::nothrow) std::uint8_t[4 + 2 * w * h];
  if (!b) {
    std::fputs("\aerror in save_area / no memory left..\n", stdout);
    std::fflush(stdout);
    return -1;
  }
  // Claimed only once the allocation has succeeded, so a failure leaves the slot free.
  save_areas.in_use[slot] = 1;
  save_areas.block[slot] = b;
  b[0] = static_cast<std::uint8_t>(x1);
  b[1] = static_cast<std::uint8_t>(y1);
  b[2] = static_cast<std::uint8_t>(x2);
  b[3] = static_cast<std::uint8_t>(y2);
  // The pointer is drawn with glyphs in the cells themselves, so it must be off while they are
  // read; one already hidden stays hidden.
  bool hid = pointer.pointer_shown == 1;
  if (hid) mouse_call(MOUSE_HIDE);
  int k = 4;
  for (int c = x1; c <= x2; ++c)
    for (int r = y1; r <= y2; ++r) {
      b[k++] = read_attr(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      b[k++] = read_char(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
    }
  if (hid) mouse_call(MOUSE_SHOW);
  return slot;
}

int restore_area(int slot) {
  if (slot < 0 || slot >= SAVE_SLOTS || !save_areas.in_use[slot]) return 0;
  std::uint8_t* b = save_areas.block[slot];
  bool hid = pointer.pointer_shown == 1;
  if (hid) mouse_call(MOUSE_HIDE);
  int k = 4;
  // Same column-by-column order as in save_area, or the cells would land in the wrong places.
  for (int c = b[0]; c <= b[2]; ++c)
    for (int r = b[1]; r <= b[3]; ++r) {
      put_cell(b[k + 1], b[k], static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      k += 2;
    }
  if (hid) mouse_call(MOUSE_SHOW);
  delete[] b;
  save_areas.block[slot] = nullptr;
  save_areas.in_use[slot] = 0;
  return 1;
}

int discard_area(int slot) {
  if (slot >= 0 && slot < SAVE_SLOTS && save_areas.in_use[slot]) {
    delete[] save_areas.block[slot];
    save_areas.block[slot] = nullptr;
    save_areas.in_use[slot] = 0;
  }
  // Returned in every case, so a caller can assign the result to its slot variable and mark it
  // empty.
  return -1;
}

const std::uint8_t* save_area_block(int slot) {
  if (slot < 0 || slot >= SAVE_SLOTS || !save_areas.in_use[slot]) return nullptr;
  return save_areas.block[slot];
}
