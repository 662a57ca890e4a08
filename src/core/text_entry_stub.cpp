// STUB: until keyboard text entry is built, a key is read and dropped; Esc
// asks to quit. Replace this file with the real text_entry.cpp.
#include <cstring>

#include "core/main_loop.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "platform/keyboard.h"

TextEntry text_entry;
const std::uint8_t fkey_chars[10] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE, 0xF9};

static void reset_text_entry() { std::memset(&text_entry, 0, sizeof text_entry); }
ZEB_REGISTER_RESET(reset_text_entry);

void type_key() {
  std::uint16_t k = read_key();
  if ((k >> 8) == 0x01) editor.quit_requested = 1;
}
