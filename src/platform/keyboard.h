// Keyboard input through BIOS key words, and keyboard pointer mode (Tab),
// in which the arrow keys, Ctrl and Alt stand in for the mouse.
#pragma once
#include <cstdint>

constexpr std::uint8_t SCAN_TAB_KEY = 0x0F;

struct KeyboardState {
  std::int16_t key_pointer_mode;
  std::uint8_t key_down[128];   // written only by key_hook
  std::uint8_t tab_pressed;     // written by key_hook
  std::uint8_t key_held;
  std::uint16_t held_key;
};

extern KeyboardState keyboard;

std::uint16_t key_ready();
std::uint16_t read_key();
void flush_keys();
void poll_tab();
void toggle_key_pointer();
void key_hook(std::uint8_t scan_byte);  // the keyboard interrupt while the mode is on
