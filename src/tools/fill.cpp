#include "tools/fill.h"

#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "platform/console.h"
#include "tools/block_engine.h"

ShadeState shade;
FillWork fill_work;

static void reset_fill() {
  std::memset(&shade, 0, sizeof shade);
  std::memset(&fill_work, 0, sizeof fill_work);
}
ZEB_REGISTER_RESET(reset_fill);

constexpr int LAST_PIXEL_COL = 2 * (EDIT_LAST_COL + 1) - 1;  // 157
constexpr int LAST_PIXEL_ROW = 2 * EDIT_ROWS - 1;            // 43

std::int16_t pixel_colour(std::int16_t x, std::int16_t y) {
  if (x < 0 || x > LAST_PIXEL_COL || y < 0 || y > LAST_PIXEL_ROW) return -1;
  const std::uint8_t* cell = shown_cell(x / 2, y / 2 + 1);
  split_cell(cell[0], cell[1]);
  return engine.split_quads[(y % 2) * 2 + x % 2].colour;
}

// Every pixel colour of the edit area, with 0xFF around and beyond it, so
// that the walk compares bytes only and needs no bounds tests.
static void load_fill_colours() {
  for (int i = 0; i < FILL_COLOUR_ROWS; ++i)
    for (int j = 0; j < FILL_COLOUR_COLS; ++j)
      fill_work.fill_colours[i][j] = static_cast<std::uint8_t>(
          pixel_colour(static_cast<std::int16_t>(j - FILL_MARGIN),
                       static_cast<std::int16_t>(i - FILL_MARGIN)));
}

// Depth-first walk from (x, y) over the pixels of colour target, keeping its
// path in fill_stack. Visited pixels get marker in fill_colours and 1 in
// fill_visited. A position the walk backs up to is examined again, so every
// branch of the region is reached.
static void walk(int x, int y, std::uint8_t target, std::uint8_t marker) {
  auto& colours = fill_work.fill_colours;
  int d = 0;
  int cx = x + FILL_MARGIN, cy = y + FILL_MARGIN;
  for (;;) {
    fill_work.fill_stack[d] = {static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy)};
    fill_work.fill_visited[cy - FILL_MARGIN][cx - FILL_MARGIN] = 1;
    colours[cy][cx] = marker;
    int n = 0;
    int nx = 0, ny = 0;
    for (const FillStep& s : NEIGHBOURS) {
      if (colours[cy + s.dy][cx + s.dx] != target) continue;
      if (n++ == 0) {
        nx = cx + s.dx;
        ny = cy + s.dy;
      }
    }
    d += n > 0 ? 1 : -1;
    if (d == -1 || d == FILL_STACK_SIZE) return;
    if (n == 0) {
      cx = fill_work.fill_stack[d].col;
      cy = fill_work.fill_stack[d].row;
    } else {
      cx = nx;
      cy = ny;
    }
  }
}

std::int16_t flood(std::int16_t x, std::int16_t y, int paint) {
  // Only pixels of the edit area can start a walk.
  if (x < 0 || x > LAST_PIXEL_COL || y < 0 || y > LAST_PIXEL_ROW) return 0;
  if (paint == 0 && shade.shade_pixels[y * FILL_COLS + x] == 1) {
    // A press inside the current region ends Shade Select.
    clear_shade();
    engine.transparent_colour = 0;
    return 0;
  }
  std::uint8_t target = static_cast<std::uint8_t>(pixel_colour(x, y));
  // The walk marks what it visits with current_attr, which must differ from target.
  if (paint == 1 && target == canvas.current_attr) return 0;
  std::uint8_t marker;
  if (paint == 0) {
    engine.transparent_colour = target;
    marker = static_cast<std::uint8_t>(255 - target);
  } else {
    marker = canvas.current_attr;
  }
  std::memset(fill_work.fill_visited, 0, sizeof fill_work.fill_visited);
  load_fill_colours();
  walk(x, y, target, marker);

  const auto& visited = fill_work.fill_visited;
  if (paint == 1) {
    // Each cell of the region is gathered in the engine's held cell and
    // rendered once, in reading order.
    canvas.write_through = 1;
    engine.fill_phase = 1;
    for (int r = 0; r <= EDIT_ROWS; ++r)
      for (int c = 0; c < 80; ++c)
        for (int k = 0; k < 2; ++k)
          for (int l = 0; l < 2; ++l)
            if (visited[2 * r + k][2 * c + l] == 1)
              set_pixel(static_cast<std::int16_t>(2 * c + l), static_cast<std::int16_t>(2 * r + k + 2), 1);
    flush_pixels();
    engine.fill_phase = 0;
    canvas.write_through = 0;
  } else {
    std::memcpy(shade.shade_pixels, visited, sizeof shade.shade_pixels);
    for (int r = 0; r <= EDIT_ROWS; ++r)
      for (int c = 0; c < 80; ++c) {
        const std::uint8_t* top = &shade.shade_pixels[(2 * r) * FILL_COLS + 2 * c];
        const std::uint8_t* bottom = top + FILL_COLS;
        shade.shade_cover[r * 80 + c] = static_cast<std::uint8_t>(top[0] + top[1] + bottom[0] + bottom[1]);
      }
  }
  return 1;
}

void clear_shade() {
  std::memset(shade.shade_pixels, 0, sizeof shade.shade_pixels);
  shade.shade_active = 0;
}

// The cells as the screen shows them, from screen column 0 on (the view may
// stand a column to the right; it cannot move while Shade Select is in force).
void take_shade_snapshot() {
  const int bytes = (CANVAS_COLS - canvas.view_left) * 2;
  for (int r = 1; r <= EDIT_ROWS; ++r)
    std::memcpy(&shade.shade_snapshot[(r - 1) * CANVAS_ROW_BYTES], shown_cell(0, r), bytes);
}

void fill_tool() {
  mouse_call(MOUSE_HIDE);
  flood(pointer.half_col, static_cast<std::int16_t>(pointer.half_row - 2), 1);
  mouse_call(MOUSE_SHOW);
  wait_release();
}

void shade_select_tool() {
  shade.shade_active =
      static_cast<std::uint8_t>(flood(pointer.half_col, static_cast<std::int16_t>(pointer.half_row - 2), 0));
  wait_release();
  if (shade.shade_active == 1) take_shade_snapshot();
  redraw_screen();
}
