#include "pc/machine.h"

#include <cstring>

#include "pc/clock.h"
#include "pc/display.h"
#include "pc/end_request.h"
#include "pc/font.h"
#include "pc/frontend.h"
#include "pc/input_queue.h"
#include "pc/keytable.h"

namespace pc {

Machine machine;
static FrontEnd* g_front_end = nullptr;

void set_front_end(FrontEnd* fe) { g_front_end = fe; }
FrontEnd* front_end() { return g_front_end; }

static void clear_text() {
  for (int i = 0; i < TEXT_BYTES; i += 2) {
    machine.text[i] = 0x20;
    machine.text[i + 1] = 0x07;
  }
}

static void forget_shown_screen();

void reset() {
  reset_input_queue();
  std::memset(&machine, 0, sizeof machine);
  machine.video_mode = 0x03;
  machine.blink_enabled = true;
  clear_text();
  std::memcpy(machine.font, font_8x16, FONT_BYTES);
  default_palette(machine.palette);
  machine.cursor_col = 0;
  machine.cursor_row = 0;
  forget_shown_screen();
}

void bios_set_mode(std::uint8_t mode) {
  machine.video_mode = mode;
  machine.blink_enabled = true;  // a mode set reprograms the attribute controller
  std::memcpy(machine.font, font_8x16, FONT_BYTES);
  default_palette(machine.palette);
  if (mode == 0x13) {
    std::memset(machine.framebuffer, 0, GFX_BYTES);
  } else {
    clear_text();
  }
  machine.cursor_col = 0;
  machine.cursor_row = 0;
}

void bios_set_cursor(int col, int row) {
  machine.cursor_col = col;
  machine.cursor_row = row;
}

void bios_set_blink(bool enabled) { machine.blink_enabled = enabled; }

void bios_load_glyphs(const std::uint8_t* glyphs, int count, int first_code) {
  for (int i = 0; i < count; ++i) {
    int code = first_code + i;
    if (code < 0 || code > 255) continue;
    std::memcpy(machine.font + code * GLYPH_HEIGHT, glyphs + i * GLYPH_HEIGHT, GLYPH_HEIGHT);
  }
}

void pointer_drawn(int col, int row, std::uint8_t first_code, const std::uint8_t under[4][2]) {
  machine.pointer.shown = true;
  machine.pointer.col = col;
  machine.pointer.row = row;
  machine.pointer.first_code = first_code;
  std::memcpy(machine.pointer.under, under, sizeof machine.pointer.under);
}

void pointer_hidden() { machine.pointer.shown = false; }

void bios_put_pixel(int x, int y, std::uint8_t colour) {
  if (machine.video_mode != 0x13) return;
  if (x < 0 || x >= GFX_WIDTH || y < 0 || y >= GFX_HEIGHT) return;
  machine.framebuffer[y * GFX_WIDTH + x] = colour;
}

void dac_set(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (index < 0 || index > 255) return;
  machine.palette[index * 3 + 0] = r & 63;
  machine.palette[index * 3 + 1] = g & 63;
  machine.palette[index * 3 + 2] = b & 63;
}

// The screen is shown by the front end from its own frame pacing, so there is
// nothing to wait for: waiting here would only slow down work that draws.
void wait_retrace() {}

// ---- input queries ----

// The fingerprint of the screen when the queries last looked at it (idle
// or refresh), to tell a program that draws between its queries from one
// that waits.
static std::uint64_t g_looked = 0;

static void forget_shown_screen() {
  g_looked = 0;
  display_invalidate();
}

static bool screen_changed() {
  const std::uint64_t f = display_fingerprint(machine);
  const bool changed = f != g_looked;
  g_looked = f;
  return changed;
}

// The program takes an event in over several queries (a mouse poll reads the
// keyboard, then the motion counters; a key is peeked at, then read), so a
// query that finds nothing new may still come before the one that acts on
// what an earlier query delivered. Sleeping there would hold the event's
// effect back until the next event. So a query lets the front end sleep only
// after QUIET_QUERIES_BEFORE_IDLE queries in a row have found no input, and
// only if the screen has not changed since it was last shown: a program that
// draws between its polls (the overview, row by row) is busy, and gets a
// refresh, which never waits, instead.
static void query() {
  ++machine.queries;
  check_end_request();
  FrontEnd* fe = g_front_end;
  if (!fe) return;
  machine.input_arrived = false;
  fe->pump(machine);
  if (machine.input_arrived || input_waiting()) {
    machine.quiet_queries = 0;
    return;
  }
  if (machine.quiet_queries < QUIET_QUERIES_BEFORE_IDLE) {
    ++machine.quiet_queries;
    return;
  }
  if (screen_changed()) {
    machine.quiet_queries = 0;
    fe->refresh(machine);
    return;
  }
  fe->idle(machine, -1);
  machine.quiet_queries = 0;  // woken by input, a deadline or a signal
  check_end_request();  // a signal may have cut the wait short
}

std::uint16_t bios_key_peek() {
  query();
  if (machine.key_count == 0) return 0;
  return machine.key_buffer[machine.key_head];
}

std::uint16_t bios_key_read() {
  while (machine.key_count == 0) query();
  std::uint16_t w = machine.key_buffer[machine.key_head];
  machine.key_head = (machine.key_head + 1) % KEY_BUFFER_WORDS;
  --machine.key_count;
  return w;
}

void set_keyboard_handler(KeyboardHandler handler) { machine.keyboard_handler = handler; }
KeyboardHandler keyboard_handler() { return machine.keyboard_handler; }

void key_table_query() { query(); }

// A query that never sleeps: the keys held down are moving the pointer.
static void moving_query(FrontEnd* fe) {
  ++machine.queries;
  check_end_request();
  machine.input_arrived = false;
  fe->pump(machine);
  machine.quiet_queries = 0;  // the pointer moves: not a quiet turn
}

void key_table_query_stepping() {
  FrontEnd* fe = g_front_end;
  if (!fe || machine.video_mode != 0x03) {  // no pointer on the graphics screen
    query();
    return;
  }
  moving_query(fe);
  // Steps keep to a fixed schedule while the polls come faster than that; a
  // slower stretch (drawing, a repaint) restarts the schedule instead of
  // letting the steps that were missed catch up at once.
  constexpr std::int64_t period = 1000000 / POINTER_STEPS_PER_SECOND;
  std::int64_t now = now_us();
  if (now < machine.next_step_us) {
    fe->pace(machine, (machine.next_step_us + 999) / 1000);
    machine.next_step_us += period;
    check_end_request();
  } else {
    machine.next_step_us = now + period;
  }
}

void mouse_read(int cur_x, int cur_y, int& dx, int& dy, std::uint16_t& buttons) {
  query();
  ++machine.mouse_reads;
  dx = machine.motion_x;
  dy = machine.motion_y;
  if (machine.absolute_pending) {
    dx += machine.absolute_x - cur_x;
    dy += machine.absolute_y - cur_y;
    machine.absolute_pending = false;
  }
  machine.motion_x = 0;
  machine.motion_y = 0;
  buttons = machine.mouse_buttons;
}

// ---- events ----

static void push_key(std::uint16_t word) {
  if (machine.key_count == KEY_BUFFER_WORDS) return;  // full: the key is lost
  int tail = (machine.key_head + machine.key_count) % KEY_BUFFER_WORDS;
  machine.key_buffer[tail] = word;
  ++machine.key_count;
}

std::uint8_t bios_shift_flags() { return machine.shift_flags; }

namespace {

std::uint8_t shift_flag(std::uint8_t scan) {
  switch (scan & 0x7F) {
    case SCAN_RSHIFT: return SHIFT_RIGHT;
    case SCAN_LSHIFT: return SHIFT_LEFT;
    case SCAN_CTRL: return SHIFT_CTRL;
    case SCAN_ALT: return SHIFT_ALT;
    default: return 0;
  }
}

// The digit of a keypad key (Num Lock or not), -1 for any other key.
int keypad_digit(std::uint8_t scan, bool extended) {
  if (extended) return -1;
  for (int digit = 0; digit < 10; ++digit)
    if (KEYPAD_DIGIT_SCANS[digit] == scan) return digit;
  return -1;
}

}  // namespace

void event_key_press(std::uint8_t scan, std::uint16_t word, bool extended) {
  machine.input_arrived = true;
  if (const std::uint8_t flag = shift_flag(scan)) {
    // A held Alt repeats: only its first press starts a new code.
    if (flag == SHIFT_ALT && !(machine.shift_flags & SHIFT_ALT)) {
      machine.alt_code = 0;
      machine.alt_code_typed = false;
    }
    machine.shift_flags = static_cast<std::uint8_t>(machine.shift_flags | flag);
  }
  if (machine.keyboard_handler) {
    if (extended) machine.keyboard_handler(0xE0);
    machine.keyboard_handler(scan & 0x7F);
    return;
  }
  const int digit = keypad_digit(scan, extended);
  if (digit >= 0 && (machine.shift_flags & SHIFT_ALT)) {
    machine.alt_code = (machine.alt_code * 10 + digit) % 256;
    machine.alt_code_typed = true;
    return;
  }
  if (word != 0) push_key(word);
}

void event_key_release(std::uint8_t scan, bool extended) {
  machine.input_arrived = true;
  if (const std::uint8_t flag = shift_flag(scan)) {
    machine.shift_flags = static_cast<std::uint8_t>(machine.shift_flags & ~flag);
    // Code 0 gives no word: a word of 0 would read as an empty buffer.
    if (flag == SHIFT_ALT && machine.alt_code_typed && !machine.keyboard_handler && machine.alt_code != 0)
      push_key(static_cast<std::uint16_t>(machine.alt_code));
    if (flag == SHIFT_ALT) machine.alt_code_typed = false;
  }
  if (machine.keyboard_handler) {
    if (extended) machine.keyboard_handler(0xE0);
    machine.keyboard_handler(static_cast<std::uint8_t>(scan | 0x80));
  }
}

void event_mouse_motion(int dx, int dy) {
  machine.input_arrived = true;
  machine.motion_x += dx;
  machine.motion_y += dy;
}

void event_mouse_position(int x, int y) {
  machine.input_arrived = true;
  machine.absolute_pending = true;
  machine.absolute_x = x;
  machine.absolute_y = y;
  machine.motion_x = 0;
  machine.motion_y = 0;
}

void event_mouse_buttons(std::uint16_t buttons) {
  machine.input_arrived = true;
  machine.mouse_buttons = buttons;
}

int mouse_wheel_read() {
  const int w = machine.wheel;
  machine.wheel = 0;
  return w;
}

void event_mouse_wheel(int steps) {
  machine.input_arrived = true;
  machine.wheel += steps;
}

void event_close_request() {
  machine.input_arrived = true;
  machine.close_requested = true;
}

bool take_close_request() {
  bool r = machine.close_requested;
  machine.close_requested = false;
  return r;
}

}  // namespace pc
