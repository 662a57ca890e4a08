// What the key codes terminals send mean as PC keys: the scan codes of
// xterm's, rxvt's and kitty's key numbers and letters, their modifier
// parameters, and key events built from them. The decoder's tables,
// shared by its byte stream and its CSI sequences.
#pragma once
#include <cstdint>

#include "pc/term/decoder.h"

namespace pc::term {

// A key known by its scan code, with modifiers. The grey cursor keys give
// the same word with Shift as without (Shift makes digits only on the keypad).
Event scan_key(KeyAction action, std::uint8_t scan, bool extended, std::uint8_t mods);

// A key known by the code page 437 character it types. The scan byte comes
// from the US keyboard position of the character; characters without a key
// (accented letters, symbols) get scan 0, as the BIOS gives Alt+keypad codes.
bool char_key(KeyAction action, std::uint8_t code, std::uint8_t mods, Event& e);

// A control byte or ASCII character typed on its own (mods may add Alt).
bool byte_key(std::uint8_t b, std::uint8_t mods, Event& e);

// Modifier parameter of xterm-style sequences: 1 + bits (shift 1, alt 2,
// ctrl 4, meta 8, which counts as Alt).
std::uint8_t mods_from_param(int m);
// Event type parameter of the kitty protocol: 1 press, 2 repeat, 3 release;
// anything else a tap (a press and its release at once).
KeyAction action_from_param(int ev);

// Scan code of a cursor or function key named by a final letter.
bool letter_scan(char f, std::uint8_t& scan, bool& extended);

// Scan code of the keys of the CSI number ~ form (VT220, xterm, rxvt).
bool tilde_scan(int n, std::uint8_t& scan, bool& extended);

// Kitty's private key numbers for the keypad and the modifier keys.
bool kitty_private_scan(int code, std::uint8_t& scan, bool& extended);

}  // namespace pc::term
