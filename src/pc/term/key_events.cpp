/*
 * Turns what a terminal sends for a key into key events, and its key numbers and letters into scan
 * codes. A single byte is sorted first: control codes are built from a scan code, printable ones
 * from the character, and both ways end in the same event builder. The lookups further down fill
 * in only a scan code and the extended flag, and return false for a key they do not know.
 */
#include "pc/term/key_events.h"

#include "pc/keytable.h"

namespace pc::term {

namespace {

Event key_event(KeyAction action, std::uint8_t scan, std::uint16_t word, bool extended,
                std::uint8_t mods) {
  Event e{};
  e.type = EventType::Key;
  e.action = action;
  e.scan = scan;
  e.word = word;
  e.extended = extended;
  e.mods = mods;
  return e;
}

}  // namespace

Event scan_key(KeyAction action, std::uint8_t scan, bool extended, std::uint8_t mods) {
  // Shift is left out of the word lookup only; the event's mods still carry it.
  bool shift = (mods & MOD_SHIFT) && !extended;
  std::uint16_t w = key_word_for(scan, shift, mods & MOD_CTRL, mods & MOD_ALT);
  return key_event(action, scan, w, extended, mods);
}

bool char_key(KeyAction action, std::uint8_t code, std::uint8_t mods, Event& e) {
  std::uint8_t scan = 0;
  bool shift = false;
  // The range test comes first, so codes from 0x80 up never reach the ASCII lookup and get scan 0
  // below.
  if (code < 0x80 && scan_for_ascii(static_cast<char>(code), scan, shift)) {
    // A character that needs Shift reports it in mods even when the terminal sent the character
    // alone.
    if (shift) mods |= MOD_SHIFT;
    std::uint16_t w;
    if (mods & (MOD_ALT | MOD_CTRL)) {
      w = key_word_for(scan, mods & MOD_SHIFT, mods & MOD_CTRL, mods & MOD_ALT);
    } else {
      // The character itself is the low byte: 'a' on scan 0x1E gives 0x1E61.
      w = static_cast<std::uint16_t>(scan << 8 | code);
    }
    e = key_event(action, scan, w, false, mods);
    return true;
  }
  if (mods & (MOD_ALT | MOD_CTRL)) mods = 0;  // the BIOS has no such word
  e = key_event(action, 0, code, false, mods);
  // e is filled in either way, but code 0 does not count as a key.
  return code != 0;
}

bool byte_key(std::uint8_t b, std::uint8_t mods, Event& e) {
  switch (b) {
    case 0x00: e = scan_key(KeyAction::Tap, 0x03, false, mods | MOD_CTRL); return true;  // Ctrl+2
    case 0x08:
    case 0x7F: e = scan_key(KeyAction::Tap, SCAN_BACKSPACE, false, mods); return true;
    case 0x09: e = scan_key(KeyAction::Tap, SCAN_TAB, false, mods); return true;
    case 0x0D: e = scan_key(KeyAction::Tap, SCAN_ENTER, false, mods); return true;
    case 0x1B: e = scan_key(KeyAction::Tap, SCAN_ESC, false, mods); return true;
    case 0x1C: e = scan_key(KeyAction::Tap, 0x2B, false, mods | MOD_CTRL); return true;  // Ctrl+\ .
    case 0x1D: e = scan_key(KeyAction::Tap, 0x1B, false, mods | MOD_CTRL); return true;  // Ctrl+]
    case 0x1E: e = scan_key(KeyAction::Tap, 0x07, false, mods | MOD_CTRL); return true;  // Ctrl+6
    case 0x1F: e = scan_key(KeyAction::Tap, 0x0C, false, mods | MOD_CTRL); return true;  // Ctrl+-
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) {  // Ctrl+letter
    std::uint8_t scan = 0;
    bool shift = false;
    scan_for_ascii(static_cast<char>('a' + b - 1), scan, shift);
    e = scan_key(KeyAction::Tap, scan, false, mods | MOD_CTRL);
    return true;
  }
  // From 0x80 up no key is given and e stays untouched.
  if (b >= 0x20 && b < 0x7F) return char_key(KeyAction::Tap, b, mods, e);
  return false;
}

std::uint8_t mods_from_param(int m) {
  if (m < 2) return 0;
  // A parameter of 6 leaves 5, bits 1 and 4: Shift and Ctrl. Bits not tested below are dropped.
  int bits = m - 1;
  std::uint8_t r = 0;
  if (bits & 1) r |= MOD_SHIFT;
  if (bits & (2 | 32)) r |= MOD_ALT;
  if (bits & 4) r |= MOD_CTRL;
  return r;
}

KeyAction action_from_param(int ev) {
  switch (ev) {
    case 2: return KeyAction::Repeat;
    case 3: return KeyAction::Release;
    case 1: return KeyAction::Press;
    default: return KeyAction::Tap;
  }
}

bool letter_scan(char f, std::uint8_t& scan, bool& extended) {
  extended = true;
  switch (f) {
    case 'A': scan = SCAN_UP; return true;
    case 'B': scan = SCAN_DOWN; return true;
    case 'C': scan = SCAN_RIGHT; return true;
    case 'D': scan = SCAN_LEFT; return true;
    case 'H': scan = SCAN_HOME; return true;
    case 'F': scan = SCAN_END; return true;
    case 'E': scan = SCAN_PAD5; extended = false; return true;
    default: break;
  }
  // F1 to F4 are not extended keys; an unknown letter also leaves with the flag false, and scan
  // untouched.
  extended = false;
  switch (f) {
    case 'P': scan = SCAN_F1; return true;
    case 'Q': scan = SCAN_F1 + 1; return true;
    case 'R': scan = SCAN_F1 + 2; return true;
    case 'S': scan = SCAN_F1 + 3; return true;
    default: return false;
  }
}

bool tilde_scan(int n, std::uint8_t& scan, bool& extended) {
  extended = n >= 1 && n <= 8;
  switch (n) {
    case 1: case 7: scan = SCAN_HOME; return true;
    case 2: scan = SCAN_INS; return true;
    case 3: scan = SCAN_DEL; return true;
    case 4: case 8: scan = SCAN_END; return true;
    case 5: scan = SCAN_PGUP; return true;
    case 6: scan = SCAN_PGDN; return true;
    case 11: case 12: case 13: case 14: case 15: scan = static_cast<std::uint8_t>(SCAN_F1 + n - 11); return true;
    // The numbers skip 16, so F6 starts anew at 17, and 21 gives SCAN_F1 + 9, F10. The scan codes
    // of F11 and F12 do not follow F10's, hence their own cases.
    case 17: case 18: case 19: case 20: case 21: scan = static_cast<std::uint8_t>(SCAN_F1 + 5 + n - 17); return true;
    case 23: scan = SCAN_F11; return true;
    case 24: scan = SCAN_F12; return true;
    default: return false;
  }
}

bool kitty_private_scan(int code, std::uint8_t& scan, bool& extended) {
  extended = false;
  switch (code) {
    case static_cast<int>(KITTY_LEFT_SHIFT): scan = SCAN_LSHIFT; return true;
    case static_cast<int>(KITTY_RIGHT_SHIFT): scan = SCAN_RSHIFT; return true;
    case static_cast<int>(KITTY_LEFT_CTRL): scan = SCAN_CTRL; return true;
    // Left and right Ctrl share a scan code, as the Alt keys do; only the extended flag tells them
    // apart.
    case static_cast<int>(KITTY_RIGHT_CTRL): scan = SCAN_CTRL; extended = true; return true;
    case static_cast<int>(KITTY_LEFT_ALT): scan = SCAN_ALT; return true;
    case static_cast<int>(KITTY_RIGHT_ALT): scan = SCAN_ALT; extended = true; return true;
    case 57417: scan = SCAN_LEFT; return true;
    case 57418: scan = SCAN_RIGHT; return true;
    case 57419: scan = SCAN_UP; return true;
    case 57420: scan = SCAN_DOWN; return true;
    case 57421: scan = SCAN_PGUP; return true;
    case 57422: scan = SCAN_PGDN; return true;
    case 57423: scan = SCAN_HOME; return true;
    case 57424: scan = SCAN_END; return true;
    case 57425: scan = SCAN_INS; return true;
    case 57426: scan = SCAN_DEL; return true;
    case 57427: scan = SCAN_PAD5; return true;
    case 57414: scan = SCAN_ENTER; extended = true; return true;
    default: return false;
  }
}

}  // namespace pc::term
