// The picture as a PNG: every Canvas cell drawn with the VGA font and
// colours, 8 x 16 pixels, blinking cells in their visible phase, or bit 7
// as a bright background while iCE colours are on. The file is a 4-bit
// palette image of the 16 text colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/canvas.h"
#include "pc/font.h"

constexpr int PNG_WIDTH = CANVAS_COLS * GLYPH_WIDTH;  // 640

// The rows drawn: down to the lowest Canvas row with a visible cell (any of
// the 80 columns), at least one.
int picture_rows();

// Where the encoded bytes go, as they are made; false when they could not
// be taken (the encoding stops there).
using PngSink = bool (*)(const std::uint8_t* data, std::size_t n, void* context);

// Encodes rows 0 to picture_rows() - 1 as a PNG, handing its bytes to sink
// in order; false (with the reason in error) when that fails.
bool write_picture_png(PngSink sink, void* context, std::string& error);
