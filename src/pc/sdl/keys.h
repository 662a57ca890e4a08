// SDL keyboard events to what a PC keyboard gives: set-1 scan codes for the
// physical key (with the E0h prefix for the grey keys) and BIOS key words,
// the character taken from the text the user's layout types.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

#include "pc/machine.h"

namespace pc::sdl {

// The set-1 make code of an SDL scancode; false for keys a PC keyboard lacks.
bool set1_scan(SDL_Scancode sc, std::uint8_t& scan, bool& extended);

// Where translated keys go: the machine itself (pc::event_key_press and
// pc::event_key_release), or the window's input queue.
struct KeySink {
  void (*press)(std::uint8_t scan, std::uint16_t word, bool extended);
  void (*release)(std::uint8_t scan, bool extended);
};

// Turns SDL key and text events into key presses and releases. A key that
// may type a character waits for the text event that follows it, so that
// the key word carries the layout's character converted to code page 437.
class KeyTranslator {
 public:
  KeyTranslator() = default;
  explicit KeyTranslator(KeySink sink) : sink_(sink) {}
  // to_handler: a replacement keyboard handler is installed, and takes the
  // press as its scan code.
  void key_down(SDL_Scancode sc, std::uint16_t mod, bool to_handler);
  void key_up(SDL_Scancode sc);
  void text(const char* utf8);
  // Any other event: a key still waiting for its text typed none (a dead
  // key), and gives its fallback word if it has one.
  void other_event() { flush(); }
  // The window lost the keyboard: every key still held is let go.
  void release_all();

 private:
  void flush();
  KeySink sink_{event_key_press, event_key_release};
  bool pending_ = false;
  std::uint8_t pending_scan_ = 0;
  bool pending_extended_ = false;
  bool pending_delivered_ = false;
  bool after_key_down_ = false;
  std::uint16_t pending_fallback_ = 0;
  bool held_[256] = {};  // index: scan | 0x80 when extended
};

}  // namespace pc::sdl
