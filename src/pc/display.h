// What the user sees of the machine, shared by every front end that shows
// it: the VGA's blink clock, and one snapshot of the screen as last shown,
// from which each frame learns what changed (its damage).
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// ---- the blink clock ----
// A VGA in text mode draws 70.086 frames a second (a 28.322 MHz dot clock
// over 900 x 449 dots); its cursor changes every 8 frames and blinking text
// every 16.
constexpr std::int64_t CURSOR_HALF_PERIOD_US = 114146;
constexpr std::int64_t TEXT_HALF_PERIOD_US = 2 * CURSOR_HALF_PERIOD_US;

// Which half of the blink cycles is showing.
struct BlinkPhase {
  bool text_on = true;    // foregrounds of attributes with bit 7 are shown
  bool cursor_on = true;  // the hardware cursor's underline is shown
  bool operator==(const BlinkPhase&) const = default;
};

// The phase at ms milliseconds of the blink clock (both cycles start on).
BlinkPhase blink_phase(std::int64_t ms);
// The first time after ms at which the phase of something on m's screen
// changes (the cursor, when it stands on the screen; text, when some cell
// blinks); -1 when nothing on it blinks (mode 13h, no blinking cell and the
// cursor parked).
// Without cursor the cursor's blink is left out (a front end whose own
// cursor blinks).
std::int64_t next_blink_change(const Machine& m, std::int64_t ms, bool cursor = true);

// The blink clock's time at a steady-clock time (pc::now_ms): milliseconds
// since the program started.
std::int64_t blink_clock_at(std::int64_t steady_ms);

// True when the hardware cursor stands on the screen (row 25 parks it).
bool cursor_on_screen(const Machine& m);
// True when some cell of the text screen blinks (bit 7 of its attribute).
bool any_blinking(const Machine& m);

// ---- the snapshot ----
// What changed between the last frame shown and the machine now.
struct Damage {
  bool any = false;
  bool full = false;  // everything: the first frame, a new mode, after invalidate
  // Text mode: for each row the first and last column that changed
  // (col0 > col1: none); a cell changes with its character, its attribute,
  // its glyph, the blink of its foreground and the cursor on it.
  int col0[TEXT_ROWS];
  int col1[TEXT_ROWS];
  // Mode 13h: the pixel rows y0..y1 that changed (y1 < y0: none).
  int gfx_y0 = 0;
  int gfx_y1 = -1;
};

// True when showing m in phase ph would change what was last shown.
bool display_differs(const Machine& m, BlinkPhase ph);
// What changed since the last frame; the snapshot then takes on m and ph
// as shown.
Damage display_take(const Machine& m, BlinkPhase ph);
// What the front end shows is lost (a window exposed, a terminal resized
// or given back by a child): the next frame is a full one.
void display_invalidate();

// A cheap fingerprint of what m's screen shows (mode, cursor, text and font
// or framebuffer and palette): the input queries use it to tell a program
// that draws between its polls from one that waits.
std::uint64_t display_fingerprint(const Machine& m);

}  // namespace pc
