// What the colour sequences of an ANSI file (ESC[...m and ESC[...t) do to
// the Attribute the reader writes with (ansi_reader.ansi_attr), colours
// beyond the PC's 16 (xterm's 256 and 24-bit RGB, as files of today write
// them) taken to the nearest of the 16 text colours.
#pragma once

// ESC[...m with these parameters (none: a reset).
void set_attributes(const int* params, int count);
// ESC[0;R;G;Bt sets the background, ESC[1;R;G;Bt the foreground, to the
// nearest of the 16 colours (another editor's way to restate its palette);
// any other form changes nothing.
void set_rgb_colour(const int* params, int count);
