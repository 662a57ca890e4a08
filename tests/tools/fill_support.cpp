/*
 * Builds pointer script text and runs it through play_hooked, with the caller's setup and then a
 * repaint hooked in after start-up, so the first pass already works on the prepared picture. The
 * cell helpers go straight to the Canvas, so a write made outside setup does not reach the screen
 * by itself.
 */
#include "tools/fill_support.h"

#include "core/canvas.h"
#include "support/run.h"
#include "tools/fill.h"

namespace test {

Ended play_tools(const std::string& script, const std::function<void()>& setup) {
  Hooks hooks;
  hooks.after_start = [&] {
    setup();
    redraw_screen();
  };
  return play_hooked(script, hooks);
}

std::string to_pixel(int px, int py) {
  // A block pixel is 4 by 8 screen pixels; the + 1 lands inside it, so (40, 20) gives "to 161
  // 161".
  return "to " + std::to_string(px * 4 + 1) + " " + std::to_string(py * 8 + 1) + "\npoll 10\n";
}

std::string to_cell(int col, int row) {
  return "to " + std::to_string(col * 8 + 3) + " " + std::to_string(row * 16 + 5) + "\npoll 10\n";
}

std::string click_pixel(int px, int py, int buttons) {
  return to_pixel(px, py) + "buttons " + std::to_string(buttons) + "\npoll 30\nbuttons 0\npoll 30\n";
}

void fill_cells(int c0, int r0, int c1, int r1, std::uint8_t ch, std::uint8_t attr) {
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      canvas_cell(c, r)[0] = ch;
      canvas_cell(c, r)[1] = attr;
    }
}

std::uint8_t ch_at(int col, int canvas_row) { return canvas_cell(col, canvas_row)[0]; }
std::uint8_t attr_at(int col, int canvas_row) { return canvas_cell(col, canvas_row)[1]; }

int count_visited() {
  int n = 0;
  for (const auto& row : fill_work.fill_visited)
    for (std::uint8_t v : row) n += v;
  return n;
}

}  // namespace test
