// The pointer service: PointerState and mouse_call.
#pragma once
#include <cstdint>

constexpr int MOUSE_RESET = 0;
constexpr int MOUSE_SHOW = 1;
constexpr int MOUSE_HIDE = 2;
constexpr int MOUSE_POLL = 3;
constexpr int MOUSE_TRACK = 35;

struct PointerState {
  std::int16_t x, y;
  std::int16_t prev_x, prev_y;
  std::int16_t buttons;
  std::int16_t pointer_shown;
  std::int16_t col, row;
  std::int16_t half_col, half_row;
  std::int16_t min_x, max_x;
  std::int16_t min_y, max_y;
  std::int16_t key_step;
  int pointer_slot;  // SaveSlot holding the cells under the drawn pointer
};

extern PointerState pointer;

void mouse_call(int code);
// The wheel steps since the last call (negative: turned away from the
// user), as the last poll found them.
int mouse_wheel();
void wait_release();
