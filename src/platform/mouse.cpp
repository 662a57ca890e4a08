#include "platform/mouse.h"

#include <cstring>

#include "core/state.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

PointerState pointer;

static void reset_pointer_state() {
  std::memset(&pointer, 0, sizeof pointer);
  pointer.max_x = 639;
  pointer.max_y = 399;
  pointer.key_step = 2;
  pointer.pointer_slot = -1;
}
ZEB_REGISTER_RESET(reset_pointer_state);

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

void mouse_call(int code) {
  if (!keyboard.key_pointer_mode) {
    poll_tab();
    if (code != MOUSE_POLL) {
      draw_pointer(code);
      return;
    }
    int dx = 0, dy = 0;
    std::uint16_t b = 0;
    pc::mouse_read(pointer.x, pointer.y, dx, dy, b);
    int nx = pointer.x + dx, ny = pointer.y + dy;
    pointer.x = static_cast<std::int16_t>(nx < -32768 ? -32768 : nx > 32767 ? 32767 : nx);
    pointer.y = static_cast<std::int16_t>(ny < -32768 ? -32768 : ny > 32767 ? 32767 : ny);
    pointer.buttons = static_cast<std::int16_t>(b);
    clamp_and_derive();
    return;
  }
  key_ready();
  if (code != MOUSE_POLL) {
    draw_pointer(code);
    return;
  }
  pc::key_table_query();
  const std::uint8_t* kd = keyboard.key_down;
  if (kd[0x48]) pointer.y = static_cast<std::int16_t>(pointer.y - pointer.key_step);
  if (kd[0x50]) pointer.y = static_cast<std::int16_t>(pointer.y + pointer.key_step);
  if (kd[0x4B]) pointer.x = static_cast<std::int16_t>(pointer.x - pointer.key_step);
  if (kd[0x4D]) pointer.x = static_cast<std::int16_t>(pointer.x + pointer.key_step);
  pointer.buttons = static_cast<std::int16_t>(kd[0x1D] | (kd[0x38] << 1));
  clamp_and_derive();
}

void wait_release() {
  while (pointer.buttons != 0) mouse_call(MOUSE_TRACK);
}
