// The time to draw the whole overview (200 pixel rows of four strips) of a
// busy picture: every cell a different character and attribute, so that the
// palette fills up and the colour cache is exercised.
#include <cstdio>
#include <cstring>

#include "bench.h"
#include "core/canvas.h"
#include "core/state.h"
#include "pc/machine.h"
#include "viewers/overview.h"

ZEB_BENCH(overview_draw) {
  const int runs = 200;
  double total = 0, first = 0;
  FILE* saved_stdout = stdout;
  stdout = std::fopen("/dev/null", "w");  // the palette-full bells
  for (int k = 0; k < runs; ++k) {
    core::reset_all_state();
    pc::reset();
    unsigned seed = 12345;
    for (int i = 0; i < CANVAS_BYTES; ++i) {
      seed = seed * 1103515245u + 12345u;
      canvas.canvas[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    pc::bios_set_mode(0x13);
    double t0 = bench::wall_seconds();
    upload_palette();
    for (int y = 0; y < 200; ++y) {
      draw_strip_row(y, 0, 0);
      draw_strip_row(y, 80, 100);
      draw_strip_row(y, 160, 200);
      draw_strip_row(y, 240, 300);
    }
    double t = bench::wall_seconds() - t0;
    if (k == 0) first = t;
    total += t;
  }
  std::fclose(stdout);
  stdout = saved_stdout;
  std::printf("palette entries used: %d\n", overview.next_colour);
  std::printf("first draw: %.3f ms\nmean draw: %.3f ms over %d runs\n", first * 1e3, total / runs * 1e3, runs);
}
