// The cost of an undo snapshot and of an Undo and a Redo with the history
// full, and the memory the history takes.
#include <cstdio>

#include "bench.h"
#include "core/canvas.h"
#include "core/state.h"
#include "tools/undo.h"

namespace {

// A full history over rows that differ from step to step.
void fill_history() {
  core::reset_all_state();
  for (int i = 0; i < UNDO_HISTORY; ++i) {
    canvas.view_top = i % (MAX_VIEW_TOP + 1);
    canvas_cell(i % 79, canvas.view_top + i % EDIT_ROWS)[0] = static_cast<std::uint8_t>(i);
    take_undo_snapshot();
  }
}

}  // namespace

ZEB_BENCH(undo_history) {
  fill_history();
  const int snapshots = 200000;
  double c0 = bench::cpu_seconds();
  for (int i = 0; i < snapshots; ++i) {
    canvas.view_top = i % (MAX_VIEW_TOP + 1);
    take_undo_snapshot();  // the history is full: each drops the oldest step
  }
  double c1 = bench::cpu_seconds();
  std::printf("history: %d steps, %zu bytes\n", UNDO_HISTORY, sizeof undo);
  std::printf("CPU per snapshot (history full): %.3f us\n", (c1 - c0) / snapshots * 1e6);

  // Undo walks the whole history back and Redo forward again; redraw_screen
  // is part of both, as the user sees them.
  fill_history();
  const int rounds = 50;
  double u = 0, r = 0;
  for (int k = 0; k < rounds; ++k) {
    double t0 = bench::cpu_seconds();
    for (int i = 0; i < UNDO_HISTORY; ++i) undo_command();
    double t1 = bench::cpu_seconds();
    for (int i = 0; i < UNDO_HISTORY; ++i) redo_command();
    double t2 = bench::cpu_seconds();
    u += t1 - t0;
    r += t2 - t1;
  }
  const double n = static_cast<double>(rounds) * UNDO_HISTORY;
  std::printf("CPU per Undo (history full, with the repaint): %.2f us\n", u / n * 1e6);
  std::printf("CPU per Redo (with the repaint): %.2f us\n", r / n * 1e6);
}
