#include "pc/term/renderer.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"
#include "pc/machine.h"

namespace pc::term {

namespace {

// The PC has blue in bit 0 and red in bit 2, ANSI the reverse: PC 1 (blue) becomes ANSI 4.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour order to ANSI

// n must not be negative. Digits come out lowest first and are then copied backwards; the do loop
// makes 0 give one digit.
void append_number(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

int digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

int utf8_length(char32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }

void append_utf8(std::string& out, char32_t u) {
  char buf[4];
  int n = utf8_encode(u, buf);
  out.append(buf, static_cast<std::size_t>(n));
}

// A sequence ESC [ n X, with n left out when it is 1.
void append_csi_count(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}

// Length of what append_csi_count writes, without building it: ESC, [ and the final byte are 3, so
// a count of 1 costs 3 bytes and 12 costs 5.
int csi_count_length(int n) { return 3 + (n != 1 ? digits(n) : 0); }

std::uint32_t vga_rgb(int colour) { return RGB_FLAG | text_rgb(colour); }

// The cell under the pointer's hot spot: its colours swapped. A cell of one
// colour takes white for the character's colour first (black on bright
// white), as the drawn pointer does, so that the swap shows.
OutCell hot_spot_cell(const Machine& m, std::uint8_t ch, std::uint8_t a) {
  std::uint32_t fg = a & 15;
  std::uint32_t bg = static_cast<std::uint32_t>(text_background(m, a));
  if (fg == bg) {
    fg = bg == 15 ? 0 : 15;
    ch = 0x20;
  }
  return {cp437_to_unicode(ch), bg, fg};
}

// A cell of text ch in attribute a, as the terminal shows it in that blink
// phase.
OutCell text_cell(const Machine& m, std::uint8_t ch, std::uint8_t a, bool blink_on) {
  std::uint32_t fg = a & 15;
  const std::uint32_t bg = static_cast<std::uint32_t>(text_background(m, a));
  if (text_blinks(m, a) && !blink_on) fg = bg;
  return {cp437_to_unicode(ch), fg, bg};
}

}  // namespace

bool build_text_frame(const Machine& m, bool blink_on, Colours colours, OutCell* out) {
  bool any_blink = false;
  for (int i = 0; i < TEXT_COLS * TEXT_ROWS; ++i) {
    const std::uint8_t a = m.text[i * 2 + 1];
    any_blink = any_blink || text_blinks(m, a);
    out[i] = text_cell(m, m.text[i * 2], a, blink_on);
  }
  // The pointer's pieces, where they still stand, show what they cover.
  const PointerCells& p = m.pointer;
  if (p.shown) {
    for (int piece = 0; piece < 4; ++piece) {
      const int col = p.col + piece % 2, row = p.row + piece / 2;
      if (col < 0 || col >= TEXT_COLS || row < 0 || row >= TEXT_ROWS) continue;
      const int i = row * TEXT_COLS + col;
      if (m.text[i * 2] != p.first_code + piece) continue;
      const std::uint8_t ch = p.under[piece][0], a = p.under[piece][1];
      out[i] = piece == 0 ? hot_spot_cell(m, ch, a) : text_cell(m, ch, a, blink_on);
    }
  }
  for (int i = 0; i < TEXT_COLS * TEXT_ROWS; ++i) {
    OutCell& c = out[i];
    if (c.ch == 0 || c.ch == 0xA0) c.ch = U' ';
    if (c.fg == c.bg) c.ch = U' ';  // nothing of the glyph shows
    if (c.ch == U' ') c.fg = c.bg;  // a blank's foreground does not matter
    if (colours == Colours::Vga) {
      c.fg = vga_rgb(static_cast<int>(c.fg));
      c.bg = vga_rgb(static_cast<int>(c.bg));
    }
  }
  return any_blink;
}

// Fits the picture into cols x rows cells. A cell is one pixel wide and two high, so 320:200 means
// w:h = 16:5. For 80 x 24, 400 > 384, so w = 384 / 5 = 76 and h stays 24.
void halfblock_size(int cols, int rows, int& w, int& h) {
  w = std::min(cols, GFX_WIDTH);
  h = std::min(rows, GFX_HEIGHT / 2);
  // Half blocks are square pixels; the picture is 320 x 200.
  if (w * 5 > h * 2 * 8)
    w = h * 16 / 5;
  else
    h = w * 5 / 16;
  // A very small terminal can round a side down to 0, which would make the frame builder divide by
  // zero.
  w = std::max(w, 1);
  h = std::max(h, 1);
}

// Each cell shows two samples, the upper as the foreground of an upper half block and the lower as
// its background. out needs w * h cells.
void build_halfblock_frame(const Machine& m, int w, int h, OutCell* out) {
  auto sample = [&](int px, int py) -> std::uint32_t {
    // The average colour of the framebuffer's pixels under this output pixel.
    int x0 = px * GFX_WIDTH / w, x1 = std::max(x0 + 1, (px + 1) * GFX_WIDTH / w);
    int y0 = py * GFX_HEIGHT / (2 * h), y1 = std::max(y0 + 1, (py + 1) * GFX_HEIGHT / (2 * h));
    unsigned r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1 && y < GFX_HEIGHT; ++y)
      for (int x = x0; x < x1 && x < GFX_WIDTH; ++x) {
        const std::uint8_t* p = m.palette + m.framebuffer[y * GFX_WIDTH + x] * 3;
        r += p[0];
        g += p[1];
        b += p[2];
        ++n;
      }
    if (n == 0) return RGB_FLAG;
    // Scales the sum of 6-bit palette values to 8 bits before the rounded division, to lose less.
    // Two pixels of 63 and 0 give (255 + 1) / 2 = 128.
    auto eight = [n](unsigned v) { return (v * 255 / 63 + n / 2) / n; };
    return RGB_FLAG | eight(r) << 16 | eight(g) << 8 | eight(b);
  };
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      std::uint32_t top = sample(col, row * 2), bottom = sample(col, row * 2 + 1);
      out[row * w + col] = top == bottom ? OutCell{U' ', bottom, bottom} : OutCell{0x2580, top, bottom};
    }
}

// Writes only the parameters, so the caller can join foreground and background in one sequence.
// Background 9 is bright blue: 100 + 4 = 104.
void append_sgr_colour(std::string& out, std::uint32_t colour, bool background) {
  if (colour & RGB_FLAG) {
    out += background ? "48;2;" : "38;2;";
    append_number(out, static_cast<int>(colour >> 16 & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(colour >> 8 & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(colour & 0xFF));
    return;
  }
  int c = static_cast<int>(colour & 15);
  if (background)
    append_number(out, (c & 8 ? 100 : 40) + kAnsi[c & 7]);
  else
    append_number(out, (c & 8 ? 90 : 30) + kAnsi[c & 7]);
}

// term_cols is the terminal's full width, which may exceed w; it decides where writing a cell
// leaves a wrap pending.
void Renderer::resize(int w, int h, int term_cols) {
  w_ = w;
  h_ = h;
  term_cols_ = term_cols;
  shown_.assign(static_cast<std::size_t>(w * h), OutCell{});
  invalidate();
}

// Marks everything about the terminal as unknown: the next draw clears the screen and sends every
// cell, and the next cursor call sends the visibility.
void Renderer::invalidate() {
  valid_ = false;
  cur_row_ = cur_col_ = -1;
  pending_wrap_ = false;
  sgr_known_ = false;
  cursor_visible_ = -1;
}

// A blank needs only its background. While the colours are unknown both are sent, even for a
// blank, so sgr_known_ always vouches for both.
void Renderer::set_colours(const OutCell& c, std::string& out) {
  bool need_fg = c.ch != U' ';
  bool fg_ok = sgr_known_ && (!need_fg || sgr_fg_ == c.fg);
  bool bg_ok = sgr_known_ && sgr_bg_ == c.bg;
  if (fg_ok && bg_ok) return;
  out += "\x1b[";
  if (!fg_ok) {
    append_sgr_colour(out, c.fg, false);
    sgr_fg_ = c.fg;
    if (!bg_ok) out += ';';
  }
  if (!bg_ok) {
    append_sgr_colour(out, c.bg, true);
    sgr_bg_ = c.bg;
  }
  out += 'm';
  sgr_known_ = true;
}

// Picks the shortest way to the target, counted in bytes. want must already match the screen
// between the cursor and the target on the same row, as those cells may be written again.
void Renderer::move_to(int row, int col, const OutCell* want, std::string& out) {
  if (cur_row_ == row && cur_col_ == col && !pending_wrap_) return;
  // The absolute move is always possible.
  std::string best = "\x1b[";
  if (row != 0 || col != 0) append_number(best, row + 1);
  if (col != 0) {
    best += ';';
    append_number(best, col + 1);
  }
  best += 'H';
  if (cur_row_ >= 0 && cur_col_ >= 0) {
    // Vertical part: line feeds (no carriage return in raw mode) or CUD/CUU.
    std::string v;
    int dr = row - cur_row_;
    if (dr > 0) {
      // Up to 4 line feeds are no longer than the counted sequence; for 5 rows ESC [ 5 B takes 4
      // bytes and wins.
      if (dr <= csi_count_length(dr))
        v.assign(static_cast<std::size_t>(dr), '\n');
      else
        append_csi_count(v, dr, 'B');
    } else if (dr < 0) {
      append_csi_count(v, -dr, 'A');
    }
    // Horizontal part: the cheapest of CR, CHA, relative moves and, on the
    // same row, writing the unchanged cells in between again.
    std::string h;
    if (col == 0) {
      h = "\r";
    } else {
      h = "\x1b[";
      append_number(h, col + 1);
      h += 'G';
    }
    int dc = col - cur_col_;
    if (!pending_wrap_ && dc != 0 && col != 0) {
      std::string rel;
      if (dc > 0) {
        append_csi_count(rel, dc, 'C');
      } else if (-dc <= 3) {
        rel.assign(static_cast<std::size_t>(-dc), '\b');
      } else {
        append_csi_count(rel, -dc, 'D');
      }
      if (rel.size() < h.size()) h = rel;
      if (dr == 0 && dc > 0 && valid_) {
        int cost = 0;
        bool ok = true;
        // Only cells that need no colour change qualify. Moving 2 columns right costs 4 bytes as
        // ESC [ 2 C, but 2 when both cells hold ASCII.
        for (int c = cur_col_; c < col && ok; ++c) {
          const OutCell& cell = want[row * w_ + c];
          ok = sgr_known_ && cell.bg == sgr_bg_ && (cell.ch == U' ' || cell.fg == sgr_fg_);
          cost += utf8_length(cell.ch);
        }
        if (ok && static_cast<std::size_t>(cost) < h.size()) {
          h.clear();
          for (int c = cur_col_; c < col; ++c) append_utf8(h, want[row * w_ + c].ch);
        }
      }
    } else if (!pending_wrap_ && dc == 0) {
      h.clear();
    }
    // After the last column the terminal may still wait to wrap: only an
    // absolute column move is safe then, and it must come first.
    std::string combined = pending_wrap_ ? h + v : v + h;
    if (combined.size() < best.size()) best = combined;
  }
  out += best;
  cur_row_ = row;
  cur_col_ = col;
  pending_wrap_ = false;
}

// Relies on each character taking one column; a wider one would put the tracked cursor out of step
// with the real one.
void Renderer::draw_cell(int row, int col, const OutCell* want, std::string& out) {
  const OutCell& c = want[row * w_ + col];
  OutCell& s = shown_[static_cast<std::size_t>(row * w_ + col)];
  if (valid_ && s == c) return;
  move_to(row, col, want, out);
  set_colours(c, out);
  append_utf8(out, c.ch);
  s = c;
  // After the last column the terminal keeps its cursor there until the next character, so the
  // position is recorded with a wrap pending and move_to will not take it as reached.
  if (col + 1 >= term_cols_) {
    pending_wrap_ = true;
    cur_col_ = term_cols_ - 1;
  } else {
    cur_col_ = col + 1;
  }
}

void Renderer::draw(const OutCell* want, std::string& out) {
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    cur_row_ = cur_col_ = 0;
    pending_wrap_ = false;
    sgr_known_ = false;
  }
  for (int row = 0; row < h_; ++row)
    for (int col = 0; col < w_; ++col) draw_cell(row, col, want, out);
  // Set only after the loop: while it is false, draw_cell sends every cell, even those equal to
  // the old copy.
  valid_ = true;
}

// Looks only at columns col0 to col1 of each row, so the damage must cover every change; a row
// with col0 > col1 is skipped. The ranges are in text cells, so any other grid size gets the full
// comparison.
void Renderer::draw(const OutCell* want, const Damage& damage, std::string& out) {
  if (!valid_ || damage.full || w_ != TEXT_COLS || h_ != TEXT_ROWS) {
    draw(want, out);
    return;
  }
  for (int row = 0; row < h_; ++row)
    for (int col = damage.col0[row]; col <= damage.col1[row]; ++col) draw_cell(row, col, want, out);
}

// Moves over shown_, which is what the screen holds now. Visibility is sent only on a change, and
// the unknown state -1 matches neither value. A hidden cursor is not moved.
void Renderer::cursor(bool visible, int col, int row, std::string& out) {
  if (visible) {
    move_to(row, col, shown_.data(), out);
    if (cursor_visible_ != 1) out += "\x1b[?25h";
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
  }
  cursor_visible_ = visible ? 1 : 0;
}

}  // namespace pc::term
