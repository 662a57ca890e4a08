// Time of one Fill over the whole edit area (6952 block pixels): the walk,
// its 8200 pixel lookups and the rendering of every cell.
#include <cstdio>

#include "bench.h"
#include "core/canvas.h"
#include "core/state.h"
#include "pc/machine.h"
#include "tools/block_engine.h"
#include "tools/fill.h"

ZEB_BENCH(fill_whole_edit_area) {
  core::reset_all_state();
  pc::reset();
  build_block_lookup();
  const int fills = 2000;
  // Alternate two pens so that every Fill finds the whole area in the other colour.
  const std::uint8_t pens[2] = {0x04, 0x0E};
  double c0 = bench::cpu_seconds();
  int painted = 0;
  for (int i = 0; i < fills; ++i) {
    canvas.current_attr = pens[i % 2];
    painted += flood(79, 21, 1);
  }
  double c1 = bench::cpu_seconds();
  std::printf("fills: %d (%d painted)\nCPU: %.3f s\nCPU per Fill of the edit area: %.1f us\n", fills, painted,
              c1 - c0, (c1 - c0) / fills * 1e6);
}
