// Typing into the picture at the text cursor.
#pragma once
#include <cstdint>

struct TextEntry {
  std::int16_t cursor_col;  // 0-78
  std::int16_t cursor_row;  // 0-21, within the edit area
  // The run of typing now going on is one undo step: the history's change
  // count and the view's top when its snapshot was taken.
  bool run_open;
  std::uint32_t run_changes;
  std::int32_t run_top;
};

extern TextEntry text_entry;
extern const std::uint8_t fkey_chars[10];

void type_key();
