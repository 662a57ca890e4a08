// Screen save areas: 23 slots holding saved screen rectangles.
#pragma once
#include <cstdint>

constexpr int SAVE_SLOTS = 23;

struct SaveAreas {
  std::uint8_t in_use[SAVE_SLOTS];
  std::uint8_t* block[SAVE_SLOTS];  // 4 coordinate bytes, then attr/char column by column
};

extern SaveAreas save_areas;

int save_area(int x1, int y1, int x2, int y2);
int restore_area(int slot);
int discard_area(int slot);
// The block of a slot in use (for direct reading), or null.
const std::uint8_t* save_area_block(int slot);
