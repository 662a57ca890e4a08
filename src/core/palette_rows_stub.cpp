// STUB: inert until the palette rows and status line are built. Replace this
// file with the real palette_rows.cpp.
#include <cstring>

#include "core/palette_rows.h"
#include "core/state.h"

PaletteRows palette_rows;
const char palette_tags[80] =
    "00000000x11111111x22222222x33333333x44444444x55555555x66666666x7777777x88888888";
const std::uint8_t excluded_chars[14] = {0x1A, 0x1B, 0x07, 0x08, 0x0A, 0x0D, 0x00,
                                         0x7F, 0x09, 0xFF, 0xCC, 0xCD, 0xCE, 0xCF};

static void reset_palette_rows() { std::memset(&palette_rows, 0, sizeof palette_rows); }
ZEB_REGISTER_RESET(reset_palette_rows);

void colour_click(int, int) {}
void draw_palette_row() {}
void palette_click() {}
void pick_character(std::uint8_t) {}
void show_position(int) {}
void draw_mode_indicator() {}
