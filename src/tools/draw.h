// Draw, Line and Box tools, and the line rasteriser they share.
#pragma once
#include <cstdint>

// The pixels of a straight line between two half-cell positions, in the
// order they are painted: the interior first (defer 1), rounded toward the
// start point because the division truncates toward zero, stopping one step
// before the end; then both end points (defer 0).
//
// The start point is painted again only when it shares the end point's cell.
// Otherwise the interior has already painted it, and going back to it would
// render the end point's cell early and take it up again from the Canvas:
// the half block a single pixel is shown as would then count as painted, and
// the end cell would come out as a full block (a vertical line in quadrant
// mode ending in a square blob).
template <typename Plot>
void line_pixels(int x1, int y1, int x2, int y2, Plot plot) {
  const int sy = y1 < y2 ? 1 : -1;
  const int sx = x1 < x2 ? 1 : -1;
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int adx = dx < 0 ? -dx : dx;
  const int ady = dy < 0 ? -dy : dy;
  if (ady > adx) {
    for (int y = y1; y != y2; y += sy) plot(x1 + ((y - y1) * dx) / dy, y, 1);
  } else {
    for (int x = x1; x != x2; x += sx) plot(x, y1 + ((x - x1) * dy) / dx, 1);
  }
  if (x1 / 2 == x2 / 2 && y1 / 2 == y2 / 2) plot(x1, y1, 0);
  plot(x2, y2, 0);
}

// Paints the block pixels of a straight line between two half-cell
// positions, both ends included, with write_through set. The held cell stays
// open; the caller flushes it.
void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Keeps the pointer's half-cell position on the edit area's rows and columns.
void clamp_half_cell();

void draw_tool();
void line_tool();
void box_tool();
