// Drawing the PC stand-in's screen as a VGA shows it: a pure function from
// the machine state to 640 x 400 RGB pixels, shared by the window and its
// tests.
#pragma once
#include <cstdint>

#include "pc/display.h"
#include "pc/machine.h"

namespace pc::sdl {

// The VGA text cursor in an 8 x 16 cell: scan lines 13 and 14.
constexpr int CURSOR_TOP = 13;
constexpr int CURSOR_BOTTOM = 14;

// Which half of the blink cycles is showing (the shared blink clock's).
using pc::BlinkPhase;
using pc::cursor_on_screen;

// Draws one text cell (col, row) into out, a 640 x 400 buffer of 0x00RRGGBB
// with the given row stride in pixels.
void render_cell(const Machine& m, int col, int row, BlinkPhase phase, std::uint32_t* out,
                 int stride = SCREEN_WIDTH);

// Draws the whole screen: text mode from text memory and the font, mode 13h
// from the framebuffer through the current palette (each pixel 2 x 2).
void render_screen(const Machine& m, BlinkPhase phase, std::uint32_t* out);

// Draws mode 13h's pixel rows y0..y1-1 (0-199) into out.
void render_gfx_rows(const Machine& m, int y0, int y1, std::uint32_t* out);

}  // namespace pc::sdl
