// SDL key and text events to PC scan codes and BIOS key words.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/sdl/keys.h"
#include "support/run.h"

namespace {

// One key typed: down, the text the layout gives (if any), up.
std::vector<std::uint16_t> type(SDL_Scancode sc, std::uint16_t mod, const char* text) {
  // A new translator for each key, so no held key or pending text carries over from the case
  // before.
  pc::sdl::KeyTranslator k;
  k.key_down(sc, mod, false);
  // With null text the release follows the press directly, as for a dead key or a key that types
  // nothing.
  if (text) k.text(text);
  k.key_up(sc);
  return test::take_key_words();
}

TEST(WindowKeys, KeyWordsFromKeysAndText) {
  pc::reset();
  // The text is UTF-8 as the layout gives it, while the low byte of the word is the character's
  // code page 437 code: o-umlaut arrives as C3 B6 and becomes 0x94, under scan code 0x27 of the
  // key's position. Ctrl and left Alt override the letter: on A they give 0x01 and 0.
  struct Case {
    SDL_Scancode sc;
    std::uint16_t mod;
    const char* text;
    std::uint16_t word;  // 0: none
  } cases[] = {
      {SDL_SCANCODE_A, 0, "a", 0x1E61},
      {SDL_SCANCODE_A, KMOD_LSHIFT, "A", 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, "A", 0x1E41},
      {SDL_SCANCODE_A, KMOD_LCTRL, nullptr, 0x1E01},
      {SDL_SCANCODE_A, KMOD_LALT, "a", 0x1E00},
      {SDL_SCANCODE_Z, KMOD_LCTRL, nullptr, 0x2C1A},  // Undo
      {SDL_SCANCODE_Z, KMOD_LALT, "z", 0x2C00},       // Redo
      {SDL_SCANCODE_1, KMOD_LSHIFT, "!", 0x0221},
      {SDL_SCANCODE_SEMICOLON, 0, "\xC3\xB6", 0x2794},  // a German layout's o-umlaut
      {SDL_SCANCODE_Q, KMOD_RALT, "@", 0x1040},          // AltGr+Q on a German layout
      {SDL_SCANCODE_Q, KMOD_RALT, nullptr, 0x1000},      // AltGr with nothing to type: Alt
      {SDL_SCANCODE_E, 0, "\xE2\x82\xAC", 0},            // the euro sign has no code
      {SDL_SCANCODE_APOSTROPHE, 0, nullptr, 0},          // a dead key types nothing
      {SDL_SCANCODE_RETURN, 0, nullptr, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, 0, nullptr, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, 0, nullptr, 0x011B},
      {SDL_SCANCODE_BACKSPACE, 0, nullptr, 0x0E08},
      {SDL_SCANCODE_TAB, 0, nullptr, 0x0F09},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr, 0x0F00},
      {SDL_SCANCODE_SPACE, 0, " ", 0x3920},
      {SDL_SCANCODE_F1, 0, nullptr, 0x3B00},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, nullptr, 0x5400},
      {SDL_SCANCODE_F1, KMOD_LCTRL, nullptr, 0x5E00},
      {SDL_SCANCODE_F1, KMOD_LALT, nullptr, 0x6800},
      {SDL_SCANCODE_F10, 0, nullptr, 0x4400},
      {SDL_SCANCODE_F11, 0, nullptr, 0x8500},
      {SDL_SCANCODE_F12, KMOD_LSHIFT, nullptr, 0x8800},
      {SDL_SCANCODE_UP, 0, nullptr, 0x4800},
      {SDL_SCANCODE_UP, KMOD_LSHIFT, nullptr, 0x4800},  // the grey keys hide Shift
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, nullptr, 0x7300},
      {SDL_SCANCODE_HOME, 0, nullptr, 0x4700},
      {SDL_SCANCODE_END, 0, nullptr, 0x4F00},
      {SDL_SCANCODE_PAGEUP, 0, nullptr, 0x4900},
      {SDL_SCANCODE_PAGEDOWN, 0, nullptr, 0x5100},
      {SDL_SCANCODE_INSERT, 0, nullptr, 0x5200},
      {SDL_SCANCODE_DELETE, 0, nullptr, 0x5300},
      {SDL_SCANCODE_KP_7, 0, "7", 0x4737},       // Num Lock on
      {SDL_SCANCODE_KP_7, 0, nullptr, 0x4700},   // Num Lock off
      {SDL_SCANCODE_KP_DIVIDE, 0, "/", 0x352F},
      {SDL_SCANCODE_LCTRL, KMOD_LCTRL, nullptr, 0},
      {SDL_SCANCODE_RALT, KMOD_RALT, nullptr, 0},
  };
  for (const Case& c : cases) {
    auto w = type(c.sc, c.mod, c.text);
    // An expected word of 0 means that nothing may be queued, not that a zero word is.
    if (c.word == 0) {
      EXPECT_TRUE(w.empty()) << "scancode " << c.sc;
    } else {
      ASSERT_EQ(w.size(), 1u) << "scancode " << c.sc << std::hex << " " << w[0] << " " << w.back();
      EXPECT_EQ(w[0], c.word) << std::hex << "scancode " << c.sc << " gave " << w[0];
    }
  }
}

// A repeat arrives as a second press with its own text and no release between, and must give a
// second word. Right is pressed before C and let go after it, so words have to follow the order of
// the presses: 0x4D00, then 0x2E63.
TEST(WindowKeys, RepeatRepeatsTheWordAndOrderIsKept) {
  pc::reset();
  pc::sdl::KeyTranslator k;
  k.key_down(SDL_SCANCODE_B, 0, false);
  k.text("b");
  k.key_down(SDL_SCANCODE_B, 0, false);  // auto-repeat
  k.text("b");
  k.key_up(SDL_SCANCODE_B);
  k.key_down(SDL_SCANCODE_RIGHT, 0, false);
  k.key_down(SDL_SCANCODE_C, 0, false);
  k.text("c");
  k.key_up(SDL_SCANCODE_C);
  k.key_up(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(test::take_key_words(), (std::vector<std::uint16_t>{0x3062, 0x3062, 0x4D00, 0x2E63}));
}

std::vector<std::uint8_t> g_bytes;
// The handler gets just the byte, so what it receives is collected in a global that the test
// clears before each case.
void record(std::uint8_t b) { g_bytes.push_back(b); }

// A break code is the make code with bit 7 set: 0x48 on press, 0xC8 on release. The grey keys and
// the right-hand Ctrl and Alt send 0xE0 before both, which is all that tells Up from keypad 8.
TEST(WindowKeys, ReplacementHandlerSeesMakeAndBreakCodes) {
  pc::reset();
  pc::set_keyboard_handler(record);
  g_bytes.clear();
  pc::sdl::KeyTranslator k;
  struct Case {
    SDL_Scancode sc;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {SDL_SCANCODE_UP, {0xE0, 0x48, 0xE0, 0xC8}},    {SDL_SCANCODE_KP_8, {0x48, 0xC8}},
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B, 0xE0, 0xCB}},  {SDL_SCANCODE_KP_6, {0x4D, 0xCD}},
      {SDL_SCANCODE_DOWN, {0xE0, 0x50, 0xE0, 0xD0}},  {SDL_SCANCODE_RIGHT, {0xE0, 0x4D, 0xE0, 0xCD}},
      {SDL_SCANCODE_LCTRL, {0x1D, 0x9D}},             {SDL_SCANCODE_RCTRL, {0xE0, 0x1D, 0xE0, 0x9D}},
      {SDL_SCANCODE_LALT, {0x38, 0xB8}},              {SDL_SCANCODE_RALT, {0xE0, 0x38, 0xE0, 0xB8}},
      {SDL_SCANCODE_TAB, {0x0F, 0x8F}},               {SDL_SCANCODE_A, {0x1E, 0x9E}},
  };
  // One translator serves all the cases, so a key still held after its release would disturb the
  // ones that follow.
  for (const Case& c : cases) {
    g_bytes.clear();
    k.key_down(c.sc, 0, true);
    // Text must add no bytes of its own: A still gives just 0x1E and 0x9E.
    if (c.sc == SDL_SCANCODE_A) k.text("a");
    k.key_up(c.sc);
    EXPECT_EQ(g_bytes, c.bytes) << "scancode " << c.sc;
  }
  // While the handler is installed no key words are queued, not even for A with its text.
  EXPECT_EQ(pc::machine.key_count, 0);
  // Focus lost with keys held: each is let go.
  g_bytes.clear();
  k.key_down(SDL_SCANCODE_LCTRL, 0, true);
  k.key_down(SDL_SCANCODE_RIGHT, 0, true);
  k.release_all();
  // Two makes, then two breaks, Ctrl first both times; Right's break keeps its 0xE0 prefix
  // although no key_up named the key.
  EXPECT_EQ(g_bytes, (std::vector<std::uint8_t>{0x1D, 0xE0, 0x4D, 0x9D, 0xE0, 0xCD}));
  // The handler is shared by the whole program, so it is taken out again before other tests press
  // keys.
  pc::set_keyboard_handler(nullptr);
}

}  // namespace
#endif
