/*
 * Works out what has to be redrawn by comparing the machine's screen with a copy of what was last
 * taken for drawing. display_differs only asks the question; display_take answers with the damaged
 * area and then stores the current screen as the new copy, so its caller must draw what it
 * returns. Blinking is computed from the time rather than stored: blink_clock_at gives the time to
 * use, blink_phase the state at that time, and next_blink_change the moment when a redraw is next
 * due. The copy is a single global shared by all these comparisons.
 */
#include "pc/display.h"

#include <algorithm>
#include <cstring>

#include "pc/clock.h"

namespace pc {

// ---- blink clock ----

BlinkPhase blink_phase(std::int64_t ms) {
  // Even half periods are the visible ones, so at time 0 both the cursor and blinking text show.
  const std::int64_t us = ms * 1000;
  BlinkPhase p;
  p.cursor_on = (us / CURSOR_HALF_PERIOD_US) % 2 == 0;
  p.text_on = (us / TEXT_HALF_PERIOD_US) % 2 == 0;
  return p;
}

namespace {

// The first whole millisecond after ms at which a cycle of this half
// period changes phase.
std::int64_t next_toggle(std::int64_t ms, std::int64_t half_us) {
  // Rounded up, since waking a fraction early would still find the old phase. With a half period
  // of 1500 us, ms 1 gives 1500 us and so 2; ms 3 lies exactly on a change and gives 4500 us, so
  // 5.
  const std::int64_t next = ((ms * 1000) / half_us + 1) * half_us;
  return (next + 999) / 1000;
}

}  // namespace

std::int64_t next_blink_change(const Machine& m, std::int64_t ms, bool cursor) {
  // Graphics mode has neither cursor nor blinking text; -1 means that no change is coming.
  if (m.video_mode == 0x13) return -1;
  std::int64_t d = -1;
  if (cursor && cursor_on_screen(m)) d = next_toggle(ms, CURSOR_HALF_PERIOD_US);
  if (any_blinking(m)) {
    const std::int64_t t = next_toggle(ms, TEXT_HALF_PERIOD_US);
    d = d < 0 ? t : std::min(d, t);
  }
  return d;
}

namespace {
// Taken once at program start, so the blink cycles begin there in their visible phase. A clock set
// later does not move it.
const std::int64_t g_epoch_ms = now_ms();
}  // namespace

std::int64_t blink_clock_at(std::int64_t steady_ms) { return steady_ms - g_epoch_ms; }

bool cursor_on_screen(const Machine& m) {
  return m.cursor_col >= 0 && m.cursor_col < TEXT_COLS && m.cursor_row >= 0 &&
         m.cursor_row < TEXT_ROWS;
}

bool any_blinking(const Machine& m) {
  if (!m.blink_enabled) return false;  // bit 7 is the bright background
  // Each cell is a character byte followed by its attribute, so attributes lie at the odd offsets.
  for (int i = 1; i < TEXT_BYTES; i += 2)
    if (m.text[i] & 0x80) return true;
  return false;
}

// ---- snapshot ----

namespace {

// Only the buffers of the mode in `mode` are up to date. The others may be old, which does no harm
// because a change of mode makes everything new before they are compared.
struct Shown {
  bool valid;
  std::uint8_t mode;
  bool blink_enabled;
  BlinkPhase phase;
  int cursor_col, cursor_row;
  std::uint8_t text[TEXT_BYTES];
  std::uint8_t font[FONT_BYTES];
  std::uint8_t framebuffer[GFX_BYTES];
  std::uint8_t palette[PALETTE_BYTES];
};
Shown g_shown;

bool cursor_shown_at(int col, int row) {
  return g_shown.cursor_row == row && g_shown.cursor_col == col && g_shown.cursor_row >= 0 &&
         g_shown.cursor_row < TEXT_ROWS && g_shown.cursor_col >= 0 && g_shown.cursor_col < TEXT_COLS;
}

// The cursor's part in what is shown: where it stands and whether its
// underline shows there now.
bool cursor_differs(const Machine& m, BlinkPhase ph) {
  const bool now = cursor_on_screen(m);
  const bool was = cursor_shown_at(g_shown.cursor_col, g_shown.cursor_row);
  if (now != was) return true;
  // A cursor hidden both before and now is no difference, wherever its coordinates went.
  return now && (m.cursor_col != g_shown.cursor_col || m.cursor_row != g_shown.cursor_row ||
                 ph.cursor_on != g_shown.phase.cursor_on);
}

void keep(const Machine& m, BlinkPhase ph) {
  g_shown.valid = true;
  g_shown.mode = m.video_mode;
  g_shown.blink_enabled = m.blink_enabled;
  g_shown.phase = ph;
  g_shown.cursor_col = m.cursor_col;
  g_shown.cursor_row = m.cursor_row;
  if (m.video_mode == 0x13) {
    std::memcpy(g_shown.framebuffer, m.framebuffer, GFX_BYTES);
    std::memcpy(g_shown.palette, m.palette, PALETTE_BYTES);
  } else {
    std::memcpy(g_shown.text, m.text, TEXT_BYTES);
    std::memcpy(g_shown.font, m.font, FONT_BYTES);
  }
}

// A new mode, or bit 7 of every attribute meaning something else: all of
// the screen is new.
bool all_new(const Machine& m) {
  return !g_shown.valid || m.video_mode != g_shown.mode ||
         (m.video_mode != 0x13 && m.blink_enabled != g_shown.blink_enabled);
}

}  // namespace

bool display_differs(const Machine& m, BlinkPhase ph) {
  if (all_new(m)) return true;
  if (m.video_mode == 0x13)
    return std::memcmp(m.palette, g_shown.palette, PALETTE_BYTES) != 0 ||
           std::memcmp(m.framebuffer, g_shown.framebuffer, GFX_BYTES) != 0;
  if (cursor_differs(m, ph)) return true;
  if (std::memcmp(m.text, g_shown.text, TEXT_BYTES) != 0) return true;
  // Any glyph counts here, even one that no cell uses. display_take looks only at glyphs on the
  // screen, so it can still return no damage after this gives true.
  if (std::memcmp(m.font, g_shown.font, FONT_BYTES) != 0) return true;
  return ph.text_on != g_shown.phase.text_on && any_blinking(m);
}

Damage display_take(const Machine& m, BlinkPhase ph) {
  Damage d;
  for (int r = 0; r < TEXT_ROWS; ++r) {
    // An untouched row keeps its first column beyond its last, which marks it as empty.
    d.col0[r] = TEXT_COLS;
    d.col1[r] = -1;
  }
  if (all_new(m)) {
    d.any = d.full = true;
    if (m.video_mode == 0x13) {
      d.gfx_y0 = 0;
      d.gfx_y1 = GFX_HEIGHT - 1;
    } else {
      for (int r = 0; r < TEXT_ROWS; ++r) {
        d.col0[r] = 0;
        d.col1[r] = TEXT_COLS - 1;
      }
    }
    keep(m, ph);
    return d;
  }
  if (m.video_mode == 0x13) {
    // A palette change can recolour any pixel, so every row counts as changed.
    const bool all = std::memcmp(m.palette, g_shown.palette, PALETTE_BYTES) != 0;
    d.gfx_y0 = GFX_HEIGHT;
    for (int y = 0; y < GFX_HEIGHT; ++y)
      if (all || std::memcmp(m.framebuffer + y * GFX_WIDTH, g_shown.framebuffer + y * GFX_WIDTH, GFX_WIDTH) != 0) {
        d.gfx_y0 = std::min(d.gfx_y0, y);
        d.gfx_y1 = y;
      }
    if (d.gfx_y1 < 0) d.gfx_y0 = 0;
    d.any = d.gfx_y1 >= 0;
    keep(m, ph);
    return d;
  }
  // A redefined glyph alters cells whose text bytes stayed the same.
  bool glyph_changed[256];
  for (int c = 0; c < 256; ++c)
    glyph_changed[c] = std::memcmp(m.font + c * GLYPH_HEIGHT, g_shown.font + c * GLYPH_HEIGHT, GLYPH_HEIGHT) != 0;
  const bool blink_flip = ph.text_on != g_shown.phase.text_on;
  const bool cursor_changed = cursor_differs(m, ph);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < TEXT_COLS; ++col) {
      const int i = row * TEXT_COLS * 2 + col * 2;
      // Both the cell the cursor left and the one it entered: the first to lose the underline, the
      // second to gain it.
      const bool cursor_cell = cursor_changed && ((m.cursor_col == col && m.cursor_row == row) ||
                                                  (g_shown.cursor_col == col && g_shown.cursor_row == row));
      const bool dirty = m.text[i] != g_shown.text[i] || m.text[i + 1] != g_shown.text[i + 1] ||
                         glyph_changed[m.text[i]] || (blink_flip && text_blinks(m, m.text[i + 1])) ||
                         cursor_cell;
      if (!dirty) continue;
      d.col0[row] = std::min(d.col0[row], col);
      // Columns rise, so the latest dirty one is the last. A row has one span: changes at columns
      // 3 and 10 give 3 to 10, clean cells included.
      d.col1[row] = col;
      d.any = true;
    }
  }
  // Stored even without damage, so that the new phase and font become the basis of the next
  // comparison.
  keep(m, ph);
  return d;
}

void display_invalidate() { g_shown.valid = false; }

std::uint64_t display_fingerprint(const Machine& m) {
  // FNV-1a over 64-bit words: not a copy of the screen, just enough to see
  // that it changed.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  // The blink phase is left out, so blinking alone does not change the fingerprint.
  const int head[4] = {m.video_mode, m.cursor_col, m.cursor_row, m.blink_enabled ? 1 : 0};
  mix(reinterpret_cast<const std::uint8_t*>(head), sizeof head);
  if (m.video_mode == 0x13) {
    mix(m.framebuffer, GFX_BYTES);
    mix(m.palette, PALETTE_BYTES);
  } else {
    mix(m.text, TEXT_BYTES);
    mix(m.font, FONT_BYTES);
  }
  return h;
}

}  // namespace pc
