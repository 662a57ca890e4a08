// Typing into the picture at the text cursor.
#pragma once
#include <cstdint>

struct TextEntry {
  std::int16_t cursor_col;  // 0-78
  std::int16_t cursor_row;  // 0-21, within the edit area
};

extern TextEntry text_entry;
extern const std::uint8_t fkey_chars[10];

void type_key();
