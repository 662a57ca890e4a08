// The overview: the whole picture at once in the 320 x 200 256-colour mode.
// Every Canvas cell becomes two pixels stacked vertically; the four quarters
// of the Canvas stand side by side as strips of 80 pixel columns.
#pragma once
#include <cstdint>

#include "pc/machine.h"

struct OverviewState {
  std::uint8_t dac_table[256][3];      // the palette in force while the view is shown
  std::uint8_t colour_used[256];       // entries holding a colour (0, black, always)
  std::int16_t next_colour;            // the next free entry
  std::int16_t colour_cache[16][16][5];  // fg, bg, weight -> palette index, -1 unknown
};

extern OverviewState overview;

// The 16 text colours as 6-bit DAC values: the adapter's default palette.
using pc::ega_palette;

void vga_view_command();
// Pixel row y of the strip starting at pixel column x0 that shows Canvas rows
// from r0.
void draw_strip_row(int y, int x0, int r0);
// Plots (x, y) in the colour w/4 of the way from ega_palette[bg] to [fg].
void blend_pixel(int fg, int bg, int w, int x, int y);
// A palette index for a new colour; 0 (with a bell) when the palette is full.
int alloc_colour(const std::uint8_t rgb[3]);
void upload_palette();
