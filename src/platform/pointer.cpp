/*
 * Draws the arrow on the text screen by merging it into the glyphs of the four cells at the
 * pointer and putting the merged glyphs' codes there. build_pointer_shape has to run before the
 * first draw, as a reset zeroes the shape. The covered cells wait in a save slot until a hide or
 * the next redraw puts them back.
 */
#include "platform/pointer.h"

#include <cstring>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "platform/mouse.h"
#include "platform/save_area.h"

PointerShape pointer_shape;

static void reset_pointer_shape() { std::memset(&pointer_shape, 0, sizeof pointer_shape); }
ZEB_REGISTER_RESET(reset_pointer_shape);

// The arrow: in the image 1 is the body; in the mask 1 keeps the pixel
// underneath, 0 (body) and 2 (outline) clear it.
static const char* const kImage[16] = {
    "00000000", "01000000", "01100000", "01110000", "01111000", "01111100", "01111110", "01111000",
    "00001100", "00001100", "00000110", "00000110", "00000000", "00000000", "00000000", "00000000"};
static const char* const kMask[16] = {
    "22111111", "20221111", "20022111", "20002211", "20000221", "20000022", "20000002", "20000222",
    "22220021", "11120022", "11122002", "11112002", "11112222", "11111111", "11111111", "11111111"};

// The leftmost character becomes bit 7 and only '1' sets a bit: "20221111" packs to 0x0F.
static std::uint8_t pack_row(const char* row) {
  std::uint8_t b = 0;
  for (int j = 0; j < 8; ++j)
    if (row[j] == '1') b = static_cast<std::uint8_t>(b | (0x80 >> j));
  return b;
}

void build_pointer_shape() {
  for (int j = 0; j < 16; ++j) {
    pointer_shape.pointer_image[j] = pack_row(kImage[j]);
    pointer_shape.pointer_mask[j] = pack_row(kMask[j]);
  }
}

void load_glyphs(const std::uint8_t* glyphs, int count, int first_code) {
  pc::bios_load_glyphs(glyphs, count, first_code);
}

void wait_retrace() { pc::wait_retrace(); }

void draw_pointer(int code) {
  if (code == MOUSE_HIDE && pointer.pointer_shown == 1) {
    pointer.pointer_shown = 0;
    restore_area(pointer.pointer_slot);
    pointer.pointer_slot = -1;
    pc::pointer_hidden();
    return;
  }
  bool was_shown = pointer.pointer_shown == 1;
  // The poll updates x, y, col and row; mouse_call does not draw for MOUSE_POLL, so the two do not
  // recurse.
  mouse_call(MOUSE_POLL);
  bool moved = pointer.x != pointer.prev_x || pointer.y != pointer.prev_y;
  if (!(code == MOUSE_SHOW || (code == MOUSE_TRACK && moved))) return;
  if (code == MOUSE_SHOW) {
    if (pointer.pointer_shown == 1) return;
    // Later tracks compose from this copy too, as the live screen then holds the arrow's codes.
    std::memcpy(pointer_shape.screen_copy, pc::machine.text, sizeof pointer_shape.screen_copy);
  }

  // At x = 13, y = 40 the arrow starts 5 pixels into column 1 and 8 lines into row 2.
  const int s = pointer.x % 8;
  const int t = pointer.y % 16;
  std::uint8_t image[2][32];
  std::uint8_t mask[2][32];
  std::memset(image, 0x00, sizeof image);
  std::memset(mask, 0xFF, sizeof mask);
  for (int j = 0; j < 16; ++j) {
    unsigned i = pointer_shape.pointer_image[j];
    unsigned m = pointer_shape.pointer_mask[j];
    image[0][t + j] = static_cast<std::uint8_t>(i >> s);
    image[1][t + j] = static_cast<std::uint8_t>(i << (8 - s));
    // Ones fill the bits outside the arrow so that the text there survives: s = 5 adds 0xF8 on the
    // left and 0x07 on the right; s = 0 leaves the right column at 0xFF.
    mask[0][t + j] = static_cast<std::uint8_t>((m >> s) | (0xFFu << (8 - s)));
    mask[1][t + j] = static_cast<std::uint8_t>((m << (8 - s)) | (0xFFu >> s));
  }

  std::uint8_t glyphs[64];
  std::uint8_t attrs[4];
  std::uint8_t under[4][2];
  for (int dr = 0; dr < 2; ++dr)
    for (int dc = 0; dc < 2; ++dc) {
      int c_col = pointer.col + dc, c_row = pointer.row + dr;
      std::uint8_t c = 0x20, a = 0x07;
      // A piece off the screen is never written; compose it from a blank.
      if (c_col <= 79 && c_row <= 24) {
        c = pointer_shape.screen_copy[c_row * 160 + c_col * 2];
        a = pointer_shape.screen_copy[c_row * 160 + c_col * 2 + 1];
      }
      under[dc + 2 * dr][0] = c;
      under[dc + 2 * dr][1] = a;
      // The arrow is drawn in the foreground: on a cell of one colour it
      // takes white (black on a bright white iCE background).
      if (shown_background(a) == (a & 0x0F)) {
        a = static_cast<std::uint8_t>((a & 0xF0) | (shown_background(a) == 0x0F ? 0x00 : 0x0F));
        // The blank keeps a character that was invisible in its own background colour from
        // appearing in the new foreground.
        c = 32;
      }
      int piece = dc + 2 * dr;
      for (int k = 0; k < 16; ++k)
        glyphs[piece * 16 + k] = static_cast<std::uint8_t>(
            (font_8x16[c * 16 + k] & mask[dc][16 * dr + k]) | image[dc][16 * dr + k]);
      attrs[piece] = a;
    }

  wait_retrace();
  load_glyphs(glyphs, 4, POINTER_FIRST_CODE);
  pointer.pointer_shown = 0;
  // The old cells go back before the new ones are saved; where the two blocks overlap, the slot
  // would otherwise keep arrow pieces as text.
  if (code == MOUSE_TRACK && was_shown) {
    restore_area(pointer.pointer_slot);
    pointer.pointer_slot = -1;
  }
  pointer.pointer_slot = save_area(pointer.col, pointer.row, pointer.col + 1, pointer.row + 1);
  for (int dc = 0; dc < 2; ++dc)
    for (int dr = 0; dr < 2; ++dr)
      put_cell(static_cast<std::int16_t>(POINTER_FIRST_CODE + dc + 2 * dr), attrs[dc + 2 * dr],
               static_cast<std::int16_t>(pointer.col + dc), static_cast<std::int16_t>(pointer.row + dr));
  pc::pointer_drawn(pointer.col, pointer.row, POINTER_FIRST_CODE, under);
  pointer.pointer_shown = 1;
  // Set only after drawing, so moved compares with the drawn position, not the last poll.
  pointer.prev_x = pointer.x;
  pointer.prev_y = pointer.y;
}
