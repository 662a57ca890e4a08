// The drawn pointer and keyboard pointer mode: what a pointer move costs, and
// how fast held arrow keys carry the pointer across the screen when a front
// end paces the steps.
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/clock.h"
#include "pc/frontend.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/console.h"

namespace {

// Paces like a real front end: pace sleeps until its deadline; idle never
// sleeps (nothing to wait for here).
class SleepingFrontEnd : public pc::FrontEnd {
 public:
  void pump(const pc::Machine&) override {}
  void idle(const pc::Machine&, std::int64_t) override {}
  void pace(const pc::Machine&, std::int64_t until_ms) override {
    ++paces;
    std::int64_t now = pc::now_ms();
    if (until_ms > now) std::this_thread::sleep_for(std::chrono::milliseconds(until_ms - now));
  }
  long paces = 0;
};

}  // namespace

ZEB_BENCH(pointer_move) {
  core::reset_all_state();
  pc::reset();
  build_pointer_shape();
  mouse_call(MOUSE_SHOW);
  const long moves = 200000;
  double c0 = bench::cpu_seconds();
  for (long i = 0; i < moves; ++i) {
    pc::event_mouse_motion((i / 600) % 2 ? -1 : 1, (i / 390) % 2 ? -1 : 1);
    mouse_call(MOUSE_TRACK);
  }
  double c1 = bench::cpu_seconds();
  std::printf("moves: %ld\nCPU per move (compose, load 4 glyphs, save and restore 2 x 2): %.3f us\n",
              moves, (c1 - c0) / static_cast<double>(moves) * 1e6);
}

ZEB_BENCH(key_pointer_crossing) {
  core::reset_all_state();
  pc::reset();
  SleepingFrontEnd fe;
  pc::set_front_end(&fe);
  start_up("zeb");
  toggle_key_pointer();
  key_hook(pc::SCAN_RIGHT);
  std::uint64_t q0 = pc::machine.queries;
  double w0 = bench::wall_seconds(), c0 = bench::cpu_seconds();
  while (pointer.x < pointer.max_x) main_loop_pass();
  double w1 = bench::wall_seconds(), c1 = bench::cpu_seconds();
  pc::set_front_end(nullptr);
  std::printf("pointer from x 0 to 639 with Right held: %.2f s wall, %.3f s CPU\n", w1 - w0,
              c1 - c0);
  std::printf("steps paced: %ld, queries: %llu (%.0f pixels a second)\n", fe.paces,
              static_cast<unsigned long long>(pc::machine.queries - q0), 639.0 / (w1 - w0));
}
