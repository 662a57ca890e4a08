// Colours beyond the PC's 16 that ANSI files of today write (xterm's 256
// and 24-bit RGB), taken to the nearest of the 16 text colours.
#pragma once
#include <cstdint>

// The text colour (0-15) nearest to r, g, b (0-255 each) among the 16 as
// the editor shows them: the smallest sum of squared differences, the lower
// colour on a tie.
int nearest_text_colour(int r, int g, int b);

// The text colour of xterm's colour index (0-255): 0-15 are the 16 colours
// in ANSI order, 16-231 the 6 x 6 x 6 cube, 232-255 the grey ramp.
int xterm_text_colour(int index);
