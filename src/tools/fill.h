// Fill and Shade Select: one flood walk over the block pixels of the edit
// area. Fill repaints the region in the pen colour; Shade Select marks it so
// that later edits change only what lies inside.
//
// Pixels are addressed here from the top of the edit area: x = px (0-157),
// y = py - 2 (0-43).
#pragma once
#include <cstdint>

struct ShadeState {
  std::uint8_t shade_active;            // a Shade Select region is in force
  std::uint8_t shade_pixels[46 * 160];  // (y, x) from the edit area's top: 1 inside the region
  std::uint8_t shade_cover[23 * 80];    // (row - 1, col): quadrants of the cell inside, 0-4
  std::uint8_t shade_snapshot[22 * 160];  // the shown cells (by screen column) when the region was made
};

extern ShadeState shade;

constexpr int FILL_COLOUR_ROWS = 50;   // 44 pixel rows with a margin of 0xFF around them
constexpr int FILL_COLOUR_COLS = 164;  // 158 pixel columns with their margin
constexpr int FILL_MARGIN = 2;
constexpr int FILL_ROWS = 46;
constexpr int FILL_COLS = 160;
constexpr int FILL_STACK_SIZE = 8000;

struct FillPos {
  std::int16_t col, row;  // in fill_colours coordinates
};

// The walk's work buffers, rewritten at every press.
struct FillWork {
  std::uint8_t fill_colours[FILL_COLOUR_ROWS][FILL_COLOUR_COLS];  // pixel colours, 0xFF outside
  std::uint8_t fill_visited[FILL_ROWS][FILL_COLS];  // 1 where the walk has been
  FillPos fill_stack[FILL_STACK_SIZE];                // the walk's current path
};

extern FillWork fill_work;

// The steps the walk tries, in this order: right, down, up, left.
struct FillStep {
  std::int8_t dx, dy;
};
inline constexpr FillStep NEIGHBOURS[4] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};

// Colour 0-15 of block pixel (x, y) of the edit area, -1 outside it.
std::int16_t pixel_colour(std::int16_t x, std::int16_t y);
// Walks the 4-connected region of pixel (x, y)'s colour; paint 1 fills it,
// 0 marks it for Shade Select. 1 when a region was painted or marked.
std::int16_t flood(std::int16_t x, std::int16_t y, int paint);
void clear_shade();
void take_shade_snapshot();

void fill_tool();
void shade_select_tool();
