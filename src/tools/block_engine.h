// The block-pixel engine: four block pixels per cell, rendered as block
// characters with at most two colours.
#pragma once
#include <cstdint>

struct BlockEngine {
  std::int16_t draw_mode;  // 0 quadrants, 1 halves, 2 left/right, 3 whole cells, 4 brush
};

extern BlockEngine engine;

void set_draw_mode(int mode, std::uint8_t ch);
void build_block_lookup();
void flush_pixels();
