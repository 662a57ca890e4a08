// iCE colours: a display mode in which bit 7 of an attribute is the bright
// bit of the background (16 background colours) instead of blinking, as on a
// VGA with blinking disabled. Off at start; a load that asks for it and
// Alt+I turn it on, New turns it off.
#pragma once
#include <cstdint>

struct IceColours {
  bool on;
};

extern IceColours ice;

// The key word of Alt+I, which toggles the mode.
constexpr std::uint16_t KEY_TOGGLE_ICE = 0x1700;
// Where the status line shows that the mode is on: the free cell right of
// the file name field, as a white "i" on bright blue.
constexpr int ICE_INDICATOR_COL = 79;
constexpr std::uint8_t ICE_INDICATOR_CHAR = 'i';
constexpr std::uint8_t ATTR_ICE_INDICATOR = 0x9F;

inline bool ice_colours_on() { return ice.on; }

// Sets the mode: the adapter's blink setting and the status line follow.
void set_ice_colours(bool on);
// Alt+I.
void toggle_ice_command();
// Gives the adapter the mode's blink setting again (a mode set resets it).
void apply_ice_colours();
// Draws the indicator cell on row 0 (blank while the mode is off).
void draw_ice_indicator();

// The background colour that an attribute shows: 0-15 in iCE mode, else the
// three background bits alone (bit 7 blinks).
inline int shown_background(std::uint8_t attr) {
  return ice.on ? attr >> 4 : (attr >> 4) & 0x07;
}

// The complementary colours that mark cells (a selection, the cells outside
// Shade Select): 7Fh minus the attribute, which inverts both colours of a
// steady cell; with iCE colours FFh minus it, which inverts all 16
// backgrounds as well.
inline std::uint8_t complementary_attr(std::uint8_t attr) {
  return static_cast<std::uint8_t>(ice.on ? 0xFF - attr : 0x7F - attr);
}
