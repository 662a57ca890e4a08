/*
 * Draws canvas rows 0 to 399 as four strips side by side in 320x200 graphics, each cell one pixel
 * wide and two high. draw_strip_row reduces half a cell to a foreground weight, blend_pixel turns
 * the weight into a colour, and alloc_colour gives a new colour its palette entry. They share the
 * palette tables in overview, which vga_view_command resets before drawing.
 */
#include "viewers/overview.h"

#include <cstdio>
#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "platform/console.h"

OverviewState overview;

static void start_palette() {
  std::memset(overview.colour_cache, 0xFF, sizeof overview.colour_cache);  // all -1
  std::memset(overview.colour_used, 0, sizeof overview.colour_used);
  // Entry 0 is black and counts as taken, so black blends find it and new colours start at 1.
  overview.colour_used[0] = 1;
  std::memset(overview.dac_table, 0, sizeof overview.dac_table);
  overview.next_colour = 1;
}

static void reset_overview() { start_palette(); }
ZEB_REGISTER_RESET(reset_overview);

void upload_palette() {
  for (int i = 0; i < 256; ++i)
    pc::dac_set(i, overview.dac_table[i][0], overview.dac_table[i][1], overview.dac_table[i][2]);
}

int alloc_colour(const std::uint8_t rgb[3]) {
  // With all 256 entries taken it beeps and falls back to entry 0; blend_pixel caches that too, so
  // the same combination does not beep again.
  if (overview.next_colour > 255) {
    std::fputc(0x07, stdout);
    std::fflush(stdout);
    return 0;
  }
  int i = overview.next_colour;
  std::memcpy(overview.dac_table[i], rgb, 3);
  overview.colour_used[i] = 1;
  ++overview.next_colour;
  upload_palette();
  return i;
}

void blend_pixel(int fg, int bg, int w, int x, int y) {
  std::int16_t& cached = overview.colour_cache[fg][bg][w];
  if (cached != -1) {
    pc::bios_put_pixel(x, y, static_cast<std::uint8_t>(cached));
    return;
  }
  std::uint8_t v[3];
  for (int k = 0; k < 3; ++k)
    v[k] = static_cast<std::uint8_t>((w * ega_palette[fg][k] + (4 - w) * ega_palette[bg][k]) / 4);
  int index = -1;
  for (int i = 0; i < 256 && index < 0; ++i)
    if (overview.colour_used[i] && std::memcmp(overview.dac_table[i], v, 3) == 0) index = i;
  if (index < 0) index = alloc_colour(v);
  pc::bios_put_pixel(x, y, static_cast<std::uint8_t>(index));
  cached = static_cast<std::int16_t>(index);
}

void draw_strip_row(int y, int x0, int r0) {
  const int glyph_row = (y % 2 == 0) ? 4 : 12;
  for (int c = 0; c < CANVAS_COLS; ++c) {
    const std::uint8_t* cell = canvas_cell(c, r0 + y / 2);
    std::uint8_t ch = cell[0], a = cell[1];
    int fg = a & 0x0F;
    int bg = (a >> 4) & 0x0F;  // the blink bit shows as a bright background
    int w;
    // One sampled bit cannot show a shade, so these three characters get weights 1, 2 and 3
    // directly.
    if (ch == 0xB0 || ch == 0xB1 || ch == 0xB2) {
      w = ch - 0xB0 + 1;
    } else {
      w = (font_8x16[ch * 16 + glyph_row] & 0x08) ? 4 : 0;
    }
    blend_pixel(fg, bg, w, x0 + c, y);
  }
}

static bool button_or_key() { return pointer.buttons != 0 || key_ready() != 0; }

void vga_view_command() {
  mouse_call(MOUSE_HIDE);
  wait_release();

  set_video_mode(0x13);
  start_palette();
  upload_palette();

  for (int y = 0; y < 200; ++y) {
    mouse_call(MOUSE_POLL);
    draw_strip_row(y, 0, 0);
    draw_strip_row(y, 80, 100);
    draw_strip_row(y, 160, 200);
    draw_strip_row(y, 240, 300);
    if (button_or_key()) break;
  }
  while (!button_or_key()) mouse_call(MOUSE_POLL);

  wait_release();
  // Takes the key that ended the view, so that it is not left for the editor.
  if (key_ready()) read_key();

  set_video_mode(3);
  redraw_screen();
  mouse_call(MOUSE_SHOW);
}
