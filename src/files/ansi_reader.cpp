#include "files/ansi_reader.h"

#include <algorithm>
#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_colours.h"
#include "files/row_erases.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "platform/mouse.h"

AnsiReaderState ansi_reader;

namespace {

constexpr int kMaxParams = 10;
constexpr int kMaxParamText = 10;
constexpr int kMaxValue = 32767;   // larger values act like this one
constexpr std::int16_t kMaxRow = 32767;
constexpr std::uint8_t kEsc = 0x1B, kBel = 0x07, kLf = 0x0A, kCr = 0x0D, kSo = 0x0E, kSub = 0x1A;
// A byte that goes on no sequence: what a character of several UTF-8 bytes
// is to one.
constexpr std::uint8_t kNoSequenceByte = 0xFF;
constexpr int kIceMode = 33;  // ESC[?33h: bit 7 of a cell is a bright background
constexpr std::uint8_t kStartAttr = 0x07;  // light grey on black, as ESC[0m gives
constexpr int kLastKeptCol = CANVAS_COLS - 1;  // the last column the reader stores
// The screen files are drawn for: the cursor's last column, and the last
// row that ESC[H and ESC[d reach.
constexpr int kLastCol = pc::TEXT_COLS - 1;
constexpr int kLastScreenRow = pc::TEXT_ROWS - 1;

std::uint8_t tune_buf[TUNE_MAX];

AnsiReaderState& st = ansi_reader;

// While read_ansi runs, the screen is repainted only when it is about to be
// shown (and the whole rows that an erase blanks only when the row is next
// written or shown, row_erases.h).
struct Deferred {
  bool loading;
  bool screen_stale;  // the view changed since the last repaint
};
Deferred deferred;

// The Canvas and the screen as an eager reader would have left them.
void catch_up() {
  for (int r = 0; r < CANVAS_ROWS; ++r) bring_row_up_to_date(r);
  if (deferred.screen_stale) {
    deferred.screen_stale = false;
    redraw_screen();
  }
}

void repaint() {
  if (deferred.loading)
    deferred.screen_stale = true;
  else
    redraw_screen();
}

}  // namespace

void refresh_now_and_then() {
  pc::FrontEnd* fe = pc::front_end();
  if (!fe || !fe->refresh_due()) return;
  catch_up();
  fe->refresh(pc::machine);
}

namespace {

// Stores a character of the file at column col of the cursor row. Every
// row of the Canvas keeps what the file writes on it, whether or not the
// view shows the row at that moment (after ESC[2J in a scrolled view, say).
[[gnu::noinline]] void write_cell(std::uint8_t ch, int col) {
  const int r = st.ansi_row;
  if (col < 0 || col > kLastKeptCol) return;
  // The Canvas holds 400 rows; a cell that would show something below them
  // is lost, and the user is told how many rows the file has. (The row is
  // compared first: it is seldom below the lowest that shows.)
  if (r >= st.file_rows && (!blank_glyph(ch) || (st.ansi_attr & 0x70) != 0)) {
    st.file_rows = r + 1;
    if (r >= CANVAS_ROWS) st.rows_cut = true;
  }
  if (r >= CANVAS_ROWS) return;
  bring_row_up_to_date(r);
  std::uint8_t* cell = canvas_cell(col, r);
  cell[0] = ch;
  cell[1] = st.ansi_attr;
  if (r >= canvas.view_top && r < canvas.view_top + EDIT_ROWS && !deferred.screen_stale) repaint();
}

// Blanks columns first..last of the cursor row in the Attribute in force,
// as write_cell would one by one.
void blank_cells(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kLastKeptCol);
  if (first > last) return;
  if (st.ansi_row >= CANVAS_ROWS) {
    write_cell(0x20, first);  // lost below the Canvas, and noted when it shows
    return;
  }
  bring_row_up_to_date(st.ansi_row);
  std::uint8_t* cell = canvas_cell(first, st.ansi_row);
  for (int c = first; c <= last; ++c, cell += 2) {
    cell[0] = 0x20;
    cell[1] = st.ansi_attr;
  }
  if (st.ansi_row >= canvas.view_top && st.ansi_row < canvas.view_top + EDIT_ROWS) repaint();
}

// The next row down; the cursor stops at the largest row rather than wrap
// round to the top.
void next_row() {
  if (st.ansi_row < kMaxRow) ++st.ansi_row;
}

// The byte classes of a control sequence (ECMA-48): ESC [, parameter
// bytes, intermediate bytes, one final byte.
bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
// '<', '=', '>', '?': the sequence is private to some terminal.
bool is_private(std::uint8_t b) { return b >= 0x3C && b <= 0x3F; }
// What an OSC string may hold: text and the format effectors.
bool in_command_string(std::uint8_t b) { return (b >= 0x08 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int param_value(const std::uint8_t* text, int len) {
  int v = 0;
  for (int i = 0; i < len && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > kMaxValue) v = kMaxValue;
  }
  return v;
}

}  // namespace

static void reset_ansi_reader() {
  std::memset(&ansi_reader, 0, sizeof ansi_reader);
  ansi_reader.ansi_attr = kStartAttr;
  ansi_reader.ice_sequence = -1;
  deferred = {};
}
ZEB_REGISTER_RESET(reset_ansi_reader);

void follow_row() {
  if (st.ansi_row >= canvas.view_top && st.ansi_row <= canvas.view_top + 19) return;
  int top = clamp(st.ansi_row - 10, 0, MAX_VIEW_TOP);
  // The screen already shows the Canvas rows of an unchanged view.
  if (top == canvas.view_top) return;
  canvas.view_top = top;
  repaint();
  refresh_now_and_then();
}

// ESC[?...h and ESC[?...l with 33 among their parameters switch the iCE
// mode; the reader only notes the last one.
static void note_private_mode(int len) {
  const std::uint8_t final_byte = st.esc_buf[len - 1];
  if (st.esc_buf[2] != '?' || (final_byte != 'h' && final_byte != 'l')) return;
  for (int i = 3; i < len - 1; ++i)
    if (st.esc_buf[i] != ';' && (st.esc_buf[i] < '0' || st.esc_buf[i] > '9')) return;
  int value = 0;
  bool digits = false;
  for (int i = 3; i < len; ++i) {
    const std::uint8_t b = st.esc_buf[i];
    if (b >= '0' && b <= '9') {
      value = std::min(value * 10 + (b - '0'), kMaxValue);
      digits = true;
      continue;
    }
    if (digits && value == kIceMode) st.ice_sequence = final_byte == 'h' ? 1 : 0;
    value = 0;
    digits = false;
  }
}

// ESC[J: 0 (or none) blanks from the cursor to the end of the Canvas, 1 from
// its first cell to the cursor, inclusive, in the Attribute in force; the
// cursor stays. Any other value clears the whole Canvas and homes the
// cursor, as DOS's ANSI driver does.
static void erase_in_display(int mode) {
  const int row = st.ansi_row;
  if (mode == 0) {
    if (row < CANVAS_ROWS) blank_cells(st.ansi_col, kLastCol);
    if (row + 1 < CANVAS_ROWS) erase_rows(false, row + 1, st.ansi_attr);
  } else if (mode == 1) {
    if (row > 0) erase_rows(true, row - 1, st.ansi_attr);
    if (row < CANVAS_ROWS) blank_cells(0, st.ansi_col);
  } else {
    erase_rows(true, CANVAS_ROWS - 1, st.ansi_attr);
    st.saved_col = st.saved_row = st.ansi_col = st.ansi_row = 0;
  }
  if (!deferred.loading) catch_up();
  repaint();
}

// The parameters of the sequence of len bytes in esc_buf, into params;
// returns how many. Reading stops at the tenth byte of a parameter or at
// the tenth parameter.
static int collect_params(int len, int (&params)[kMaxParams]) {
  int count = 0;
  const std::uint8_t* text = st.esc_buf + 2;
  int text_len = 0;
  for (int i = 2; i < len - 1; ++i) {
    std::uint8_t b = st.esc_buf[i];
    if (b == ';') {
      params[count++] = param_value(text, text_len);
      text = st.esc_buf + i + 1;
      text_len = 0;
      if (count == kMaxParams) break;
    } else {
      ++text_len;
      if (text_len == kMaxParamText) break;
    }
  }
  if (text_len > 0 && count < kMaxParams) params[count++] = param_value(text, text_len);
  return count;
}

void run_sequence() {
  const int len = st.esc_len;
  st.esc_len = 0;
  if (len < 3 || st.esc_buf[1] != '[') return;
  const std::uint8_t final_byte = st.esc_buf[len - 1];
  // Only a sequence that ends in a final byte does anything; one cut short
  // by a byte that cannot go on, by its length, or that holds a private or
  // intermediate byte (another terminal's) is ignored. A byte that is no
  // final byte never matches a case below.
  for (int i = 2; i < len - 1; ++i) {
    if (is_private(st.esc_buf[i]) || is_intermediate(st.esc_buf[i])) {
      if (final_byte >= 0x40 && final_byte <= 0x7E) note_private_mode(len);
      return;
    }
  }

  int params[kMaxParams];
  const int count = collect_params(len, params);
  int p1 = count > 0 ? params[0] : 0;
  int p2 = count > 1 ? params[1] : 0;
  if ((final_byte == 'A' || final_byte == 'B' || final_byte == 'C' || final_byte == 'D' || final_byte == 'E' ||
       final_byte == 'F') &&
      p1 == 0)
    p1 = 1;

  switch (final_byte) {
    case 'A':
    case 'F':
      st.ansi_row = static_cast<std::int16_t>(clamp(st.ansi_row - p1, 0, kMaxRow));
      if (final_byte == 'F') st.ansi_col = 0;
      follow_row();
      break;
    case 'B':
    case 'E':
      // Down, not past the last row; a cursor already below the Canvas
      // (after more than 400 lines) stays there rather than coming back up
      // to draw the rest of the file over the last row.
      if (st.ansi_row < CANVAS_ROWS - 1)
        st.ansi_row = static_cast<std::int16_t>(std::min(st.ansi_row + p1, CANVAS_ROWS - 1));
      if (final_byte == 'E') st.ansi_col = 0;
      follow_row();
      break;
    case 'C': st.ansi_col = static_cast<std::int16_t>(std::min(st.ansi_col + p1, kLastCol)); break;
    case 'D': st.ansi_col = static_cast<std::int16_t>(std::max(st.ansi_col - p1, 0)); break;
    case 'G': st.ansi_col = static_cast<std::int16_t>(clamp(p1 - 1, 0, kLastCol)); break;
    case 'H':
    case 'f':
      st.ansi_row = static_cast<std::int16_t>(clamp(p1 - 1, 0, kLastScreenRow));
      st.ansi_col = static_cast<std::int16_t>(clamp(p2 - 1, 0, kLastCol));
      follow_row();
      break;
    case 'd':
      st.ansi_row = static_cast<std::int16_t>(clamp(p1 - 1, 0, kLastScreenRow));
      follow_row();
      break;
    case 'J': erase_in_display(count > 0 ? params[0] : 0); break;
    case 'K':
    case 'k': {
      // 1: from the start of the row to the cursor; 2: the whole row; any
      // other: from the cursor to the end. The cursor does not move.
      const int mode = count > 0 ? params[0] : 0;
      const int first = final_byte == 'K' && (mode == 1 || mode == 2) ? 0 : st.ansi_col;
      const int last = final_byte == 'K' && mode == 1 ? st.ansi_col : kLastCol;
      blank_cells(first, last);
      break;
    }
    case 'M':
    case 'N':
      // ANSI music: without parameters, the start of a tune that runs to SO.
      if (len == 3) {
        st.in_tune = true;
        st.tune_len = 0;
        st.esc_len = 3;  // pending until the tune's SO
      }
      break;
    case 'm': set_attributes(params, count); break;
    case 't': set_rgb_colour(params, count); break;
    case 's':
      st.saved_col = st.ansi_col;
      st.saved_row = st.ansi_row;
      break;
    case 'u':
      st.ansi_col = st.saved_col;
      st.ansi_row = st.saved_row;
      break;
    default: break;
  }
}

// One byte inside a sequence or an OSC string.
static void feed_tune_byte(std::uint8_t b);

static void feed_sequence_byte(std::uint8_t b) {
  if (st.in_tune) {
    feed_tune_byte(b);
    return;
  }
  if (st.esc_len >= 2 && st.esc_buf[1] == ']') {
    // An OSC string (a window title, say) is skipped to its BEL or ESC \;
    // the ESC starts a sequence of its own, which the backslash ends.
    if (b == kEsc) {
      st.esc_len = 1;
    } else if (b == kBel || !in_command_string(b)) {
      st.esc_len = 0;
    }
    return;
  }
  if (st.esc_len == 1 && b == ']') {
    st.esc_buf[st.esc_len++] = b;
    return;
  }
  const std::uint8_t prev = st.esc_buf[st.esc_len - 1];
  st.esc_buf[st.esc_len++] = b;
  // After ESC [ come parameter bytes, then intermediate bytes, up to the
  // final byte; any other byte ends the sequence too, and goes with it.
  bool goes_on = st.esc_len == 2 ? b == '[' : is_intermediate(b) || (is_parameter(b) && !is_intermediate(prev));
  if (goes_on && st.esc_buf[1] == '[' && st.esc_len <= ESC_BUF_SIZE - 1) return;
  run_sequence();
}

// A character at the cursor, which then moves on, to the next row after
// the 80th column.
[[gnu::always_inline]] static inline void put_character(std::uint8_t ch) {
  if (st.ansi_col >= 0 && st.ansi_col <= kLastCol) write_cell(ch, st.ansi_col);
  ++st.ansi_col;
  if (st.ansi_col > kLastCol) {
    next_row();
    st.ansi_col = 0;
    follow_row();
  }
}

// The notes, lengths, octaves and tempo of ANSI music.
static bool is_tune_byte(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == ' ' || b == '#' ||
         b == '+' || b == '-' || b == '.' || b == '<' || b == '>';
}

// What was held as a tune is none after all: it is read as any text.
static void end_tune() {
  if (!st.in_tune) return;
  st.in_tune = false;
  st.esc_len = 0;
  const int n = st.tune_len;
  st.tune_len = 0;
  for (int i = 0; i < n; ++i) feed_byte(tune_buf[i]);
}

// One byte after ESC[M or ESC[N.
static void feed_tune_byte(std::uint8_t b) {
  if (b == kSo) {  // the tune is skipped, with its SO
    st.in_tune = false;
    st.tune_len = 0;
    st.esc_len = 0;
    return;
  }
  if (is_tune_byte(b) && st.tune_len < TUNE_MAX) {
    tune_buf[st.tune_len++] = b;
    return;
  }
  end_tune();
  feed_byte(b);
}

void feed_byte(std::uint8_t b) {
  if (st.esc_len > 0) {
    feed_sequence_byte(b);
    return;
  }
  const bool after_cr = st.after_cr;
  // A sequence between CR and LF leaves them one line end.
  if (b != kEsc) st.after_cr = b == kCr;
  switch (b) {
    case kEsc:
      st.esc_buf[0] = b;
      st.esc_len = 1;
      break;
    case 0x09: {
      int n = st.ansi_col + 8 > kLastCol ? kLastCol - st.ansi_col : 8;
      for (int i = 0; i < n; ++i) {
        write_cell(0x20, st.ansi_col);
        ++st.ansi_col;
      }
      break;
    }
    case kLf:
      // A line end of Unix files: as CR LF would.
      if (!after_cr) {
        next_row();
        follow_row();
      }
      st.ansi_col = 0;
      break;
    case kCr:
      next_row();
      follow_row();
      break;
    default: put_character(b); break;
  }
}

void feed_character(std::uint8_t code) {
  if (st.in_tune) end_tune();
  if (st.esc_len > 0) {
    // It ends the sequence or OSC string and goes with it, as a byte from
    // 80h up does.
    if (st.esc_len >= 2 && st.esc_buf[1] == ']') {
      st.esc_len = 0;
    } else {
      if (st.esc_len < ESC_BUF_SIZE) st.esc_buf[st.esc_len++] = kNoSequenceByte;
      run_sequence();
    }
    return;
  }
  st.after_cr = false;
  put_character(code);
}

namespace {

// A byte that feed_byte draws as a character (outside a sequence).
bool is_plain(std::uint8_t b) { return b != kEsc && b != 0x09 && b != kLf && b != kCr && b != 0x1A; }

// Draws the plain bytes at the start of text (n of them at most, the first
// one plain, outside any sequence) up to the end of the cursor's row, as
// feed_byte would one by one; returns how many it took. Most of a picture
// is such runs: their cells go into the row in one pass.
std::size_t draw_plain_run(const std::uint8_t* text, std::size_t n) {
  const int col = st.ansi_col;
  if (col < 0 || col > kLastKeptCol) {
    feed_byte(text[0]);
    return 1;
  }
  const std::size_t room = static_cast<std::size_t>(kLastKeptCol + 1 - col);
  std::size_t k = 1;
  while (k < n && k < room && is_plain(text[k])) ++k;
  st.after_cr = false;
  const int r = st.ansi_row;
  // What write_cell notes of a cell that shows something.
  bool shows = (st.ansi_attr & 0x70) != 0;
  for (std::size_t i = 0; i < k && !shows; ++i) shows = !blank_glyph(text[i]);
  if (shows) {
    if (r >= CANVAS_ROWS) st.rows_cut = true;
    if (r >= st.file_rows) st.file_rows = r + 1;
  }
  if (r < CANVAS_ROWS) {
    bring_row_up_to_date(r);
    std::uint8_t* cell = canvas_cell(col, r);
    for (std::size_t i = 0; i < k; ++i, cell += 2) {
      cell[0] = text[i];
      cell[1] = st.ansi_attr;
    }
    if (r >= canvas.view_top && r < canvas.view_top + EDIT_ROWS) repaint();
  }
  st.ansi_col = static_cast<std::int16_t>(col + static_cast<int>(k));
  if (st.ansi_col > kLastCol) {
    next_row();
    st.ansi_col = 0;
    follow_row();
  }
  return k;
}

// The length of the sequence of digits and ';' that starts text (n bytes,
// ESC first) when all of it, its final byte included, is there: feed_byte
// would collect it byte by byte and run it. 0 for any other (an OSC string,
// a private or cut sequence, one that ends past the text), which goes the
// byte way.
std::size_t whole_sequence(const std::uint8_t* text, std::size_t n) {
  if (n < 3 || text[1] != '[') return 0;
  std::size_t j = 2;
  while (j < n && j < static_cast<std::size_t>(ESC_BUF_SIZE - 1) &&
         ((text[j] >= '0' && text[j] <= '9') || text[j] == ';'))
    ++j;
  if (j >= n || text[j] < 0x40 || text[j] > 0x7E) return 0;
  return j + 1;
}

}  // namespace

void begin_picture() {
  mouse_call(MOUSE_HIDE);
  canvas.view_top = 0;
  canvas.view_left = 0;  // a picture is shown from its first column, as from its top
  st.saved_col = st.saved_row = 0;
  st.ansi_col = st.ansi_row = 0;
  st.esc_len = 0;
  st.after_cr = false;
  st.ice_sequence = -1;
  st.rows_cut = false;
  st.stopped_at_bound = false;
  st.file_rows = 0;
  st.bright_background_set = st.blink_set = st.bit7_is_background = false;
  st.in_tune = false;
  st.tune_len = 0;
  clear_canvas(0x0F);
  redraw_screen();
  clear_row_erases();
  deferred = {};
  deferred.loading = true;
  st.ansi_attr = kStartAttr;
}

bool feed_cp437(const std::uint8_t* text, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t b = text[i];
    if (b == kSub) return true;
    if (st.esc_len == 0 && is_plain(b)) {
      i += draw_plain_run(text + i, n - i);
    } else if (const std::size_t k = st.esc_len == 0 && b == kEsc ? whole_sequence(text + i, n - i) : 0) {
      std::memcpy(st.esc_buf, text + i, k);
      st.esc_len = static_cast<std::int16_t>(k);
      run_sequence();
      i += k;
    } else {
      feed_byte(b);
      ++i;
    }
  }
  return false;
}

void end_picture() {
  end_tune();  // a tune cut short by SUB or the end of the file
  catch_up();
  deferred.loading = false;
  st.esc_len = 0;
  canvas.view_top = 0;
}
