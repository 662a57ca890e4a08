// The picture as a PNG: every Canvas cell drawn with the VGA font and
// colours, 8 x 16 pixels, blinking cells in their visible phase, or bit 7
// as a bright background while iCE colours are on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "pc/font.h"

constexpr int PNG_WIDTH = CANVAS_COLS * GLYPH_WIDTH;  // 640

// The rows drawn: down to the lowest Canvas row with a visible cell (any of
// the 80 columns), at least one.
int picture_rows();

// Rows 0 to rows - 1 as colour indices 0-15, PNG_WIDTH a pixel row.
std::vector<std::uint8_t> picture_pixels(int rows);

// Encodes rows 0 to picture_rows() - 1 as a PNG into out; false (with
// libpng's reason in error) when that fails.
bool picture_png(std::vector<std::uint8_t>& out, std::string& error);
