// The 8 x 16 code page 437 text font that the program carries (the VGA's
// own glyphs), generated at build time from the console font.
#pragma once
#include <cstdint>

extern const std::uint8_t font_8x16[4096];

// A glyph is 8 pixels wide and 16 high: one byte a pixel row, bit 7 leftmost.
constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;
