// BIOS key words for set-1 scan codes, as INT 16h function 00h hands them
// out: scan code in the high byte, character in the low byte. Every front
// end builds its key words from this one table.
#pragma once
#include <cstdint>

namespace pc {

struct KeyWords {
  std::uint16_t normal, shift, ctrl, alt;  // 0 where the BIOS gives nothing
};

// Scan codes with a name.
enum Scan : std::uint8_t {
  SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C,
  SCAN_CTRL = 0x1D, SCAN_LSHIFT = 0x2A, SCAN_RSHIFT = 0x36, SCAN_ALT = 0x38,
  SCAN_SPACE = 0x39, SCAN_CAPS = 0x3A, SCAN_F1 = 0x3B, SCAN_F10 = 0x44,
  SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B,
  SCAN_PAD5 = 0x4C, SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50,
  SCAN_PGDN = 0x51, SCAN_INS = 0x52, SCAN_DEL = 0x53, SCAN_F11 = 0x57,
  SCAN_F12 = 0x58,
};

// The keypad's digit keys by digit (Num Lock on; the grey keys beside them
// are extended codes).
constexpr std::uint8_t KEYPAD_DIGIT_SCANS[10] = {SCAN_INS,  SCAN_END,   SCAN_DOWN, SCAN_PGDN, SCAN_LEFT,
                                                 SCAN_PAD5, SCAN_RIGHT, SCAN_HOME, SCAN_UP,   SCAN_PGUP};

// The four words of a scan code (0x00-0x7F); all zero for unknown codes.
const KeyWords& key_words(std::uint8_t scan);

// The word for a key with modifiers, Alt before Ctrl before Shift as the BIOS
// decides.
std::uint16_t key_word_for(std::uint8_t scan, bool shift, bool ctrl, bool alt);

// The scan code of a printable ASCII character on a US keyboard, and whether
// Shift is needed for it; false when the character has no key.
bool scan_for_ascii(char c, std::uint8_t& scan, bool& shift);

}  // namespace pc
