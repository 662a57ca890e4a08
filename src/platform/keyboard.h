// Keyboard input through BIOS key words, and keyboard pointer mode (Tab),
// in which the arrow keys, Ctrl and Alt stand in for the mouse.
#pragma once
#include <cstdint>

struct KeyboardState {
  std::int16_t key_pointer_mode;
  std::uint8_t key_down[128];   // written only by key_hook
  std::uint8_t tab_pressed;     // set by key_hook; cleared once the hook is out
  std::uint8_t key_held;        // held_key was read early and waits for read_key
  std::uint16_t held_key;
  // The keyboard handler in place before key_hook was installed.
  void (*saved_key_vector)(std::uint8_t scan_byte);
};

extern KeyboardState keyboard;

// True while an arrow key is down: in keyboard pointer mode the pointer is
// moving, so mouse polls are paced instead of sleeping until the next event.
bool pointer_keys_held();

std::uint16_t key_ready();
std::uint16_t read_key();
void flush_keys();
// Drops every key typed so far, the one poll_tab read early included: keys
// typed into a menu, a viewer or a dialog that has closed.
void drop_typed_keys();
// True while either Shift key is held (the BIOS's shift state), to tell
// Ctrl+Shift+S from Ctrl+S, which give the same key word.
bool shift_held();
void poll_tab();
void toggle_key_pointer();
// The keyboard interrupt handler while the mode is on; scan_byte is the byte
// the keyboard sent (bit 7 set for a release).
void key_hook(std::uint8_t scan_byte);
