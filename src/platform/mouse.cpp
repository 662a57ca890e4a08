#include "platform/mouse.h"

#include <cstring>

#include "core/state.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

PointerState pointer;

static void reset_pointer_state() {
  std::memset(&pointer, 0, sizeof pointer);
  pointer.min_x = 0;
  pointer.max_x = pc::SCREEN_WIDTH - 1;
  pointer.min_y = 0;
  pointer.max_y = pc::SCREEN_HEIGHT - 1;
  pointer.key_step = 2;
  pointer.pointer_slot = -1;
}
ZEB_REGISTER_RESET(reset_pointer_state);

// Adds a motion count to a coordinate; the sum is held to 16 bits without
// wrapping, the limits then take it into range.
static std::int16_t add_motion(std::int16_t v, int d) {
  int r = v + d;
  if (r < -32768) r = -32768;
  if (r > 32767) r = 32767;
  return static_cast<std::int16_t>(r);
}

// Holds x and y inside their limits (motion beyond a limit is lost, so moving
// back responds at once) and derives the cell and half-cell fields.
static void clamp_and_derive() {
  if (pointer.x < pointer.min_x) pointer.x = pointer.min_x;
  if (pointer.x > pointer.max_x) pointer.x = pointer.max_x;
  if (pointer.y < pointer.min_y) pointer.y = pointer.min_y;
  if (pointer.y > pointer.max_y) pointer.y = pointer.max_y;
  pointer.col = static_cast<std::int16_t>(pointer.x / 8);
  pointer.row = static_cast<std::int16_t>(pointer.y / 16);
  pointer.half_col = static_cast<std::int16_t>(pointer.x / 4);
  pointer.half_row = static_cast<std::int16_t>(pointer.y / 8);
}

// Normal mode: the mouse driver's motion counters and buttons. The driver's
// reset, show, hide and track functions have no counterpart here beyond what
// draw_pointer draws.
static void mouse_driver_call(int code) {
  poll_tab();  // a Tab switches keyboard pointer mode on even while nothing reads keys
  if (code != MOUSE_POLL) {
    draw_pointer(code);
    return;
  }
  int dx = 0, dy = 0;
  std::uint16_t b = 0;
  pc::mouse_read(pointer.x, pointer.y, dx, dy, b);
  pointer.x = add_motion(pointer.x, dx);
  pointer.y = add_motion(pointer.y, dy);
  pointer.buttons = static_cast<std::int16_t>(b);
  clamp_and_derive();
}

// Keyboard pointer mode: the arrows move the pointer key_step pixels a poll,
// Ctrl is the left button and Alt the right; the mouse is not read.
static void key_pointer_call(int code) {
  key_ready();  // a pending Tab ends the mode here
  if (code != MOUSE_POLL) {
    draw_pointer(code);
    return;
  }
  // A poll that moves the pointer is paced; one that does not may sleep
  // until input arrives.
  if (pointer_keys_held())
    pc::key_table_query_stepping();
  else
    pc::key_table_query();
  const std::uint8_t* kd = keyboard.key_down;
  if (kd[pc::SCAN_UP]) pointer.y = static_cast<std::int16_t>(pointer.y - pointer.key_step);
  if (kd[pc::SCAN_DOWN]) pointer.y = static_cast<std::int16_t>(pointer.y + pointer.key_step);
  if (kd[pc::SCAN_LEFT]) pointer.x = static_cast<std::int16_t>(pointer.x - pointer.key_step);
  if (kd[pc::SCAN_RIGHT]) pointer.x = static_cast<std::int16_t>(pointer.x + pointer.key_step);
  pointer.buttons = static_cast<std::int16_t>(kd[pc::SCAN_CTRL] | (kd[pc::SCAN_ALT] << 1));
  clamp_and_derive();
}

void mouse_call(int code) {
  if (keyboard.key_pointer_mode)
    key_pointer_call(code);
  else
    mouse_driver_call(code);
}

int mouse_wheel() { return pc::mouse_wheel_read(); }

void wait_release() {
  while (pointer.buttons != 0) mouse_call(MOUSE_TRACK);
}
