#include "platform/keyboard.h"

#include <cstring>

#include "core/state.h"
#include "pc/keytable.h"
#include "pc/machine.h"

KeyboardState keyboard;

static void reset_keyboard() {
  std::memset(&keyboard, 0, sizeof keyboard);
  pc::set_keyboard_handler(nullptr);
}
ZEB_REGISTER_RESET(reset_keyboard);

bool pointer_keys_held() {
  const std::uint8_t* kd = keyboard.key_down;
  return (kd[pc::SCAN_UP] | kd[pc::SCAN_DOWN] | kd[pc::SCAN_LEFT] | kd[pc::SCAN_RIGHT]) != 0;
}

std::uint16_t key_ready() {
  // In keyboard pointer mode the handler's events arrive at a query; a loop
  // that waits on key_ready alone (a message box) must let them in, or a
  // Tab could never end the mode. The pointer moves only at mouse polls,
  // whose paced reads keep a loop that also polls awake, so this read may
  // sleep like any quiet one.
  if (keyboard.key_pointer_mode) pc::key_table_query();
  if (keyboard.tab_pressed == 1) {
    // Tab went down in keyboard pointer mode: wait for its release (only the
    // handler changes the entry, so read it afresh after every query), then
    // leave the mode and drop whatever waited in the buffer.
    while (keyboard.key_down[pc::SCAN_TAB] == 1) pc::key_table_query();
    toggle_key_pointer();
    keyboard.tab_pressed = 0;
    flush_keys();
    return 0;
  }
  if (keyboard.key_pointer_mode) return 0;
  return static_cast<std::uint16_t>(keyboard.key_held | pc::bios_key_peek());
}

std::uint16_t read_key() {
  std::uint16_t w = keyboard.key_held ? keyboard.held_key : pc::bios_key_read();
  keyboard.key_held = 0;
  keyboard.held_key = w;
  if ((w >> 8) == pc::SCAN_TAB) {  // Tab or Shift+Tab: keyboard pointer mode on
    toggle_key_pointer();
    keyboard.held_key = 0;
    keyboard.key_held = 0;
    return 0;
  }
  return w;
}

bool shift_held() { return (pc::bios_shift_flags() & (pc::SHIFT_LEFT | pc::SHIFT_RIGHT)) != 0; }

void flush_keys() {
  while (pc::bios_key_peek() != 0) pc::bios_key_read();
}

void drop_typed_keys() {
  keyboard.key_held = 0;
  flush_keys();
}

void poll_tab() {
  if (key_ready() != 0 && read_key() != 0) keyboard.key_held = 1;
}

void toggle_key_pointer() {
  // Only the handler sees the keys go up and down, and only while the mode
  // is on: a key released meanwhile would stay held in the table (a click
  // nobody made when the mode starts again).
  std::memset(keyboard.key_down, 0, sizeof keyboard.key_down);
  if (keyboard.key_pointer_mode) {
    keyboard.key_pointer_mode = 0;
    pc::set_keyboard_handler(keyboard.saved_key_vector);
  } else {
    keyboard.key_pointer_mode = 1;
    keyboard.saved_key_vector = pc::keyboard_handler();
    pc::set_keyboard_handler(key_hook);
  }
}

// The PC layer hands the handler the byte from the keyboard and needs no
// acknowledgement or end of interrupt; no key reaches the BIOS buffer while
// this handler is installed.
void key_hook(std::uint8_t b) {
  keyboard.key_down[b & 0x7F] = (b & 0x80) ? 0 : 1;
  if (keyboard.key_down[pc::SCAN_TAB] == 1) keyboard.tab_pressed = 1;
}
