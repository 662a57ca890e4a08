#include "pc/sdl/keys.h"

#include "pc/cp437.h"
#include "pc/keytable.h"

namespace pc::sdl {

bool set1_scan(SDL_Scancode sc, std::uint8_t& scan, bool& extended) {
  static const std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  extended = false;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    scan = letters[sc - SDL_SCANCODE_A];
    return true;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    scan = static_cast<std::uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
    return true;
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    scan = static_cast<std::uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
    return true;
  }
  struct Map {
    SDL_Scancode sc;
    std::uint8_t scan;
    bool ext;
  };
  static const Map table[] = {
      {SDL_SCANCODE_RETURN, 0x1C, false},   {SDL_SCANCODE_ESCAPE, 0x01, false},
      {SDL_SCANCODE_BACKSPACE, 0x0E, false}, {SDL_SCANCODE_TAB, 0x0F, false},
      {SDL_SCANCODE_SPACE, 0x39, false},    {SDL_SCANCODE_MINUS, 0x0C, false},
      {SDL_SCANCODE_EQUALS, 0x0D, false},   {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
      {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
      {SDL_SCANCODE_NONUSHASH, 0x2B, false}, {SDL_SCANCODE_SEMICOLON, 0x27, false},
      {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false},
      {SDL_SCANCODE_COMMA, 0x33, false},    {SDL_SCANCODE_PERIOD, 0x34, false},
      {SDL_SCANCODE_SLASH, 0x35, false},    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
      {SDL_SCANCODE_F11, 0x57, false},      {SDL_SCANCODE_F12, 0x58, false},
      {SDL_SCANCODE_PRINTSCREEN, 0x37, true}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
      {SDL_SCANCODE_INSERT, 0x52, true},    {SDL_SCANCODE_HOME, 0x47, true},
      {SDL_SCANCODE_PAGEUP, 0x49, true},    {SDL_SCANCODE_DELETE, 0x53, true},
      {SDL_SCANCODE_END, 0x4F, true},       {SDL_SCANCODE_PAGEDOWN, 0x51, true},
      {SDL_SCANCODE_RIGHT, 0x4D, true},     {SDL_SCANCODE_LEFT, 0x4B, true},
      {SDL_SCANCODE_DOWN, 0x50, true},      {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false}, {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37, false}, {SDL_SCANCODE_KP_MINUS, 0x4A, false},
      {SDL_SCANCODE_KP_PLUS, 0x4E, false},  {SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {SDL_SCANCODE_KP_1, 0x4F, false},     {SDL_SCANCODE_KP_2, 0x50, false},
      {SDL_SCANCODE_KP_3, 0x51, false},     {SDL_SCANCODE_KP_4, 0x4B, false},
      {SDL_SCANCODE_KP_5, 0x4C, false},     {SDL_SCANCODE_KP_6, 0x4D, false},
      {SDL_SCANCODE_KP_7, 0x47, false},     {SDL_SCANCODE_KP_8, 0x48, false},
      {SDL_SCANCODE_KP_9, 0x49, false},     {SDL_SCANCODE_KP_0, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, 0x53, false}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
      {SDL_SCANCODE_LCTRL, 0x1D, false},    {SDL_SCANCODE_LSHIFT, 0x2A, false},
      {SDL_SCANCODE_LALT, 0x38, false},     {SDL_SCANCODE_LGUI, 0x5B, true},
      {SDL_SCANCODE_RCTRL, 0x1D, true},     {SDL_SCANCODE_RSHIFT, 0x36, false},
      {SDL_SCANCODE_RALT, 0x38, true},      {SDL_SCANCODE_RGUI, 0x5C, true},
      {SDL_SCANCODE_APPLICATION, 0x5D, true},
  };
  for (const Map& m : table)
    if (m.sc == sc) {
      scan = m.scan;
      extended = m.ext;
      return true;
    }
  return false;
}

namespace {

// Keys whose word carries a character the layout decides: the main block's
// printing keys, the keypad's (digits with Num Lock) and the grey slash.
bool may_type_text(std::uint8_t scan, bool extended) {
  if (extended) return scan == 0x35;
  if (scan >= 0x47 && scan <= 0x53) return true;
  const std::uint16_t w = key_words(scan).normal;
  const unsigned ch = w & 0xFF;
  return w != 0 && ch >= 0x20 && ch < 0x7F;
}

// Decodes one UTF-8 sequence at s; returns the bytes used (0 at the end).
int utf8_next(const char* s, char32_t& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (p[0] == 0) return 0;
  if (p[0] < 0x80) {
    out = p[0];
    return 1;
  }
  int n = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  if (n == 1) {
    out = 0xFFFD;
    return 1;
  }
  char32_t u = p[0] & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      out = 0xFFFD;
      return i;
    }
    u = (u << 6) | (p[i] & 0x3F);
  }
  out = u;
  return n;
}

}  // namespace

void KeyTranslator::flush() {
  after_key_down_ = false;
  if (!pending_) return;
  pending_ = false;
  if (!pending_delivered_ && pending_fallback_ != 0)
    sink_.press(pending_scan_, pending_fallback_, pending_extended_);
}

void KeyTranslator::key_down(SDL_Scancode sc, std::uint16_t mod, bool to_handler) {
  flush();
  std::uint8_t scan = 0;
  bool extended = false;
  if (!set1_scan(sc, scan, extended)) return;
  held_[scan | (extended ? 0x80 : 0)] = true;
  // Text that follows at once belongs to this key (also with Ctrl or Alt,
  // whose words carry no character: that text is dropped).
  after_key_down_ = true;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool left_alt = (mod & KMOD_LALT) != 0;
  // Right Alt is AltGr on many layouts: a key typed with it takes the
  // layout's character when there is one, else the Alt word.
  const bool alt_gr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  if (!ctrl && !left_alt && may_type_text(scan, extended)) {
    pending_ = true;
    pending_scan_ = scan;
    pending_extended_ = extended;
    if (alt_gr)
      pending_fallback_ = key_word_for(scan, shift, false, true);
    else if (!extended && scan >= 0x47 && scan <= 0x53)
      pending_fallback_ = key_word_for(scan, shift, false, false);  // Num Lock off
    else
      pending_fallback_ = 0;  // a dead key types nothing by itself
    // A replacement keyboard handler takes the press now: it wants the scan
    // code, not the word, and the text that follows is dropped.
    pending_delivered_ = to_handler;
    if (pending_delivered_) sink_.press(scan, 0, extended);
    return;
  }
  // The grey keys ignore Shift, as a PC keyboard hides it from the BIOS.
  const bool grey = extended && scan != 0x35 && scan != 0x1C;
  const std::uint16_t word = key_word_for(scan, shift && !grey, ctrl, left_alt || alt_gr);
  sink_.press(scan, word, extended);
}

void KeyTranslator::text(const char* utf8) {
  char32_t u = 0;
  bool first = true;
  for (int n; (n = utf8_next(utf8, u)) > 0; utf8 += n) {
    std::uint8_t code = 0;
    const bool has = unicode_to_cp437(u, code) && code != 0;
    if (first && after_key_down_) {
      const bool take = pending_ && !pending_delivered_;
      pending_ = false;
      if (has && take) sink_.press(pending_scan_, static_cast<std::uint16_t>(pending_scan_ << 8 | code),
                               pending_extended_);
    } else if (has) {
      // Text without a key of its own (an input method, a compose
      // sequence): the character alone, as the BIOS gives Alt+keypad codes.
      sink_.press(0, code, false);
    }
    first = false;
  }
  after_key_down_ = false;
}

void KeyTranslator::key_up(SDL_Scancode sc) {
  flush();
  std::uint8_t scan = 0;
  bool extended = false;
  if (!set1_scan(sc, scan, extended)) return;
  held_[scan | (extended ? 0x80 : 0)] = false;
  sink_.release(scan, extended);
}

void KeyTranslator::release_all() {
  flush();
  for (int i = 0; i < 256; ++i)
    if (held_[i]) {
      held_[i] = false;
      sink_.release(static_cast<std::uint8_t>(i & 0x7F), (i & 0x80) != 0);
    }
}

}  // namespace pc::sdl
