// The cost of painting block pixels and of one rubber-band move of the Line
// tool (restore the picture, draw the line, repaint the screen).
#include <cstdio>

#include "bench.h"
#include "core/canvas.h"
#include "core/state.h"
#include "tools/block_engine.h"
#include "tools/draw.h"
#include "tools/undo.h"

// Both benchmarks build the block lookup before the clock starts, then time a loop in which
// draw_line is followed by flush_pixels, with canvas.write_through raised just for the flush. The
// first changes pen and slope at each line; the second adds the restore and the repaint that a
// dragged line costs.
ZEB_BENCH(draw_line_pixels) {
  core::reset_all_state();
  set_draw_mode(0, 0);
  build_block_lookup();
  const int lines = 200000;
  long pixels = 0;
  double c0 = bench::cpu_seconds();
  for (int i = 0; i < lines; ++i) {
    canvas.current_attr = static_cast<std::uint8_t>(i & 0x7F);
    // The ends cross over: i % 44 = 0 runs from row 2 to 45, 43 from row 45 to 2, so both stay
    // within 2 to 45.
    std::int16_t y = static_cast<std::int16_t>(2 + i % 44);
    draw_line(0, y, 157, static_cast<std::int16_t>(45 - i % 44));
    canvas.write_through = 1;
    flush_pixels();
    canvas.write_through = 0;
    // Counted by formula: 158 columns for x 0 to 157, plus 2.
    pixels += 158 + 2;
  }
  double c1 = bench::cpu_seconds();
  std::printf("lines: %d\npixels painted: %ld\nCPU per pixel: %.1f ns\n", lines, pixels,
              (c1 - c0) / static_cast<double>(pixels) * 1e9);
}

ZEB_BENCH(rubber_band_move) {
  core::reset_all_state();
  set_draw_mode(0, 0);
  build_block_lookup();
  take_undo_snapshot();
  const int moves = 20000;
  double c0 = bench::cpu_seconds();
  for (int i = 0; i < moves; ++i) {
    restore_undo_snapshot();
    draw_line(10, 5, static_cast<std::int16_t>(20 + i % 130), static_cast<std::int16_t>(2 + i % 44));
    canvas.write_through = 1;
    flush_pixels();
    canvas.write_through = 0;
    redraw_screen();
  }
  double c1 = bench::cpu_seconds();
  std::printf("moves: %d\nCPU per move: %.2f us\n", moves, (c1 - c0) / moves * 1e6);
}
