// The screen as a picture, for a scripted run's `picture` line: what a VGA
// shows, as a binary PPM image (P6) of 640 x 400 pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {

// Text mode: every cell through the adapter's font, blinking cells in their
// visible phase, bit 7 as the attribute controller says (blink, or a bright
// background while blinking is disabled); the cursor is not drawn. Mode
// 13h: each pixel 2 x 2 through the DAC palette.
std::vector<std::uint8_t> screen_picture(const Machine& m);

}  // namespace pc
