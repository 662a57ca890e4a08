#include "files/ansi_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ice_colours.h"
#include "core/state.h"
#include "files/safe_save.h"
#include "files/rescue.h"
#include "files/ice_sauce.h"
#include "files/sauce.h"

AnsiWriterState ansi_writer;

static void reset_ansi_writer() {
  std::memset(&ansi_writer, 0, sizeof ansi_writer);
  ansi_writer.out_attr = 0xFF;
  ansi_writer.last_row = -1;
}
ZEB_REGISTER_RESET(reset_ansi_writer);

namespace {

inline int fg(std::uint8_t a) { return a & 0x0F; }
// The background a cell shows: with iCE colours bit 7 is its bright bit.
inline int bg(std::uint8_t a) { return shown_background(a); }
// The bits of an attribute that make its background.
inline int bg_bits() { return ice_colours_on() ? 0xF0 : 0x70; }
// Whether a cell's glyph blinks: bit 7 while it means blinking, on a glyph
// that differs from its background. A blinking full block alternates
// between its foreground and its background; a blank shows its background
// whether it blinks or not.
inline bool blinks(std::uint8_t a) { return !ice_colours_on() && (a & 0x80) && fg(a) != bg(a); }
// A full block in attributes a and b looks the same in both blink phases.
inline bool same_block(std::uint8_t a, std::uint8_t b) {
  return fg(a) == fg(b) && blinks(a) == blinks(b) && (!blinks(a) || bg(a) == bg(b));
}

// Every byte of the picture goes out through these, which count it: the
// SAUCE record states the length of the picture before its SUB.
void put_byte(std::uint8_t b) {
  safe_save::put(b);
  ++ansi_writer.written;
}

void put_text(const char* s) {
  const std::size_t n = std::strlen(s);
  safe_save::put(s, n);
  ansi_writer.written += static_cast<std::uint32_t>(n);
}

void put_number(int n) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%d", n);
  put_text(buf);
}

// Cells tested at once for being blanks (0x20 on 0x0F), which show nothing
// in either colour mode; a row's 80 cells are a whole number of runs.
constexpr int kBlankRun = 4;
static_assert(CANVAS_COLS % kBlankRun == 0);

// True when the n cells from cell are all blanks.
bool blank_cells(const std::uint8_t* cell, int n) {
  static constexpr std::uint8_t kBlanks[kBlankRun * 2] = {0x20, 0x0F, 0x20, 0x0F, 0x20, 0x0F, 0x20, 0x0F};
  int i = 0;
  for (; i + kBlankRun <= n; i += kBlankRun)
    if (std::memcmp(cell + i * 2, kBlanks, sizeof kBlanks) != 0) return false;
  for (; i < n; ++i)
    if (cell[i * 2] != 0x20 || cell[i * 2 + 1] != 0x0F) return false;
  return true;
}

bool is_blank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// The complement of a shade or half-block character in swapped colours; 0
// when ch is none of them.
std::uint8_t swapped_glyph(std::uint8_t ch) {
  switch (ch) {
    case 0xB0: return 0xB2;
    case 0xB1: return 0xB1;
    case 0xB2: return 0xB0;
    case 0xDC: return 0xDF;
    case 0xDD: return 0xDE;
    case 0xDE: return 0xDD;
    case 0xDF: return 0xDC;
    default: return 0;
  }
}

void write_row_body(int r) {
  const int end = ansi_writer.row_end[r];
  int c = 0;
  while (c <= end) {
    const std::uint8_t* cell = canvas_cell(c, r);
    if (cell_is_visible(c, r)) {
      emit_attr(cell[1]);
      put_byte(cell[0]);
      ++c;
      continue;
    }
    int n = 1;
    while (c + n <= end && !cell_is_visible(c + n, r)) ++n;
    bool has_prev = r > 0 || c > 0;
    std::uint8_t prev = 0;
    if (has_prev) prev = c > 0 ? canvas_cell(c - 1, r)[1] : canvas_cell(79, r - 1)[1];
    // A black full block written as it stands takes the foreground in
    // force, which at the start of a row need not be that of the row above's
    // column 79 (not written when it shows nothing): it is skipped unless
    // that shows nothing too.
    const bool block_would_show =
        cell[0] == 0xDB && (fg(ansi_writer.out_attr) != 0 || blinks(ansi_writer.out_attr));
    if (n > 4 || !has_prev || prev != cell[1] || block_would_show) {
      if (c + n - 1 != end) {
        if (n == 1) {
          put_text("\x1b[C");
        } else {
          put_text("\x1b[");
          put_number(n);
          put_byte('C');
        }
      }
      c += n;
    } else {
      put_byte(cell[0]);
      ++c;
    }
  }
}

// Each row ends on a black background. With iCE colours bit 7 is part of
// the background, and only a reset clears it. A row whose last column shows
// something has no CR LF: the cursor wraps after its 80th character, and a
// line end there would add an empty row.
void write_line_end(bool wrapped) {
  if (ice_colours_on() && (ansi_writer.out_attr & 0x80)) {
    put_text("\x1b[0m");
    ansi_writer.out_attr = 0x07;
  } else if (bg(ansi_writer.out_attr) != 0) {
    put_text("\x1b[40m");
    ansi_writer.out_attr &= 0x8F;
  }
  if (!wrapped) put_text("\r\n");
}

enum class Replace { any, none, regular_only };

// dir: the directory file_name (a bare name) is in, open, for a file that
// replaces none or only a regular file; mode: the permission bits of a file
// that replaces none.
bool write_ansi_file(Replace replace, int dir = AT_FDCWD, mode_t mode = 0666) {
  find_row_ends();
  optimise_rows(ansi_writer.last_row + 1);
  if (replace == Replace::regular_only)
    safe_save::begin_regular_at(dir, canvas.file_name);
  else if (replace == Replace::none)
    safe_save::begin_new_at(dir, canvas.file_name, mode);
  else
    safe_save::begin(canvas.file_name);
  ansi_writer.out_attr = 0xFF;
  ansi_writer.written = 0;
  if (save_needs_ice_off()) put_text(ICE_OFF_SEQUENCE);
  emit_attr(0x0F);
  for (int r = 0; r <= ansi_writer.last_row; ++r) {
    write_row_body(r);
    write_line_end(ansi_writer.row_end[r] == CANVAS_COLS - 1);
  }
  emit_attr(0x07);
  safe_save::put(0x1A);
  mark_ice_in_sauce(ansi_writer.last_row + 1);
  const std::vector<std::uint8_t> sauce = sauce_bytes(picture_sauce, ansi_writer.written);
  if (!sauce.empty()) safe_save::put(sauce.data(), sauce.size());
  bool ok = replace == Replace::regular_only ? safe_save::commit_later() : safe_save::commit();
  blank_invisible();
  if (ok) note_picture_stored();
  return ok;
}

}  // namespace

bool write_ansi() { return write_ansi_file(Replace::any); }

void rewrite_as_saved() {
  find_row_ends();
  optimise_rows(ansi_writer.last_row + 1);
  blank_invisible();
}
bool write_ansi_batch_at(int dir) { return write_ansi_file(Replace::regular_only, dir); }
bool write_ansi_new_at(int dir, mode_t mode) { return write_ansi_file(Replace::none, dir, mode); }

void find_row_ends() {
  ansi_writer.last_row = -1;
  const int rows = canvas_rows_in_use();
  std::fill(ansi_writer.row_end + rows, ansi_writer.row_end + CANVAS_ROWS, std::int16_t{0});
  for (int r = 0; r < rows; ++r) {
    int end = 0;
    bool any = false;
    // Most rows of most pictures are blank: passed over whole.
    for (int c = blank_cells(canvas_cell(0, r), CANVAS_COLS) ? -1 : CANVAS_COLS - 1; c >= 0; --c) {
      if (cell_is_visible(c, r)) {
        end = c;
        any = true;
        break;
      }
    }
    ansi_writer.row_end[r] = static_cast<std::int16_t>(end);
    if (any) ansi_writer.last_row = static_cast<std::int16_t>(r);
  }
}

void emit_attr(std::uint8_t a) {
  std::uint8_t o = ansi_writer.out_attr;
  if (a == o) return;
  if (a == 0x07) {
    put_text("\x1b[0m");
    ansi_writer.out_attr = 0x07;
    return;
  }
  bool first = true;
  auto param = [&first](const char* p) {
    put_text(first ? "\x1b[" : ";");
    put_text(p);
    first = false;
  };
  if (!(a & 0x08) && (o & 0x08)) {
    param("0");
    o = 0x07;
  }
  if (!(a & 0x80) && (o & 0x80)) {
    param("0");
    o = 0x07;
  }
  if ((a & 0x80) && !(o & 0x80)) {
    param("5");
    o |= 0x80;
  }
  if ((a & 0x08) && !(o & 0x08)) {
    param("1");
    o |= 0x08;
  }
  if ((a & 0x07) != (o & 0x07)) {
    char p[3] = {'3', colour_digits[a & 0x07], '\0'};
    param(p);
    o = static_cast<std::uint8_t>((o & ~0x07) | (a & 0x07));
  }
  if ((a & 0x70) != (o & 0x70)) {
    char p[3] = {'4', colour_digits[(a >> 4) & 0x07], '\0'};
    param(p);
    o = static_cast<std::uint8_t>((o & ~0x70) | (a & 0x70));
  }
  put_byte('m');
  ansi_writer.out_attr = o;
}

void optimise_rows(int count) {
  std::uint8_t p = 0x0F;
  for (int r = 0; r < count && r < CANVAS_ROWS; ++r) {
    // The attribute in force after the line end (write_line_end).
    p = (ice_colours_on() && (p & 0x80)) ? 0x07 : p & 0x8F;
    for (int c = 0; c < CANVAS_COLS; ++c) {
      std::uint8_t* cell = canvas_cell(c, r);
      std::uint8_t ch = cell[0];
      std::uint8_t a = cell[1];
      if (fg(a) == bg(a)) ch = 0x20;
      // Each rewrite keeps what the cell shows, in both blink phases.
      if (is_blank(ch)) {
        if (bg(a) == bg(p)) a = p;
        if (fg(a) != fg(p)) a = static_cast<std::uint8_t>((a & bg_bits()) | fg(p));
        if (bg(a) == fg(p) && !blinks(p)) {
          a = p;
          ch = 0xDB;
        }
      } else if (ch == 0xDB) {
        if (same_block(a, p)) a = p;
        // A blinking block shows its background too: it keeps it.
        if (bg(a) != bg(p) && !blinks(a)) a = static_cast<std::uint8_t>(fg(a) | (bg(p) << 4));
        if (fg(a) == bg(p) && !blinks(a)) {
          a = p;
          ch = 0x20;
        }
      } else if (std::uint8_t sw = swapped_glyph(ch);
                 sw != 0 && fg(a) == bg(p) && bg(a) == fg(p) && !blinks(a) && !blinks(p)) {
        a = p;
        ch = sw;
      }
      cell[0] = ch;
      cell[1] = a;
      p = a;
    }
  }
}

void blank_invisible() {
  std::uint8_t* cell = canvas_cell(0, 0);
  std::uint8_t* const end = canvas_cell(0, canvas_rows_in_use());
  for (; cell != end; cell += 2)
    if (!cell_shows(cell[0], cell[1])) {
      cell[0] = 0x20;
      cell[1] = 0x0F;
    }
}
