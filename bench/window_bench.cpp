// The window front end on a private X server (Xvfb): the CPU it uses while
// the editor waits, the time from an input event to the frame that shows it,
// and what the window costs a picture load. Frames are counted as the X
// server sees them (tests/pc/sdl/x_frames.h).
#ifdef ZEB_HAVE_WINDOW
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/pc/sdl/x_frames.h"
#include "../tests/pc/sdl/x_image.h"
#include "../tests/pc/sdl/xvfb.h"
#include "bench.h"
#include "support/corpus.h"
#include "app/app.h"
#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "pc/machine.h"
#include "pc/sdl/window.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// The editor runs on this thread inside zeb_main, while the driver thread plays the user through
// xdotool and takes the readings. The two meet only in done and in the join at the end.
ZEB_BENCH(window_idle) {
  xtest::Xvfb x;
  std::string why;
  if (!x.start(why)) {
    std::printf("no X server: %s: nothing to measure\n", why.c_str());
    return;
  }
  // Written by this thread once zeb_main returns and read by the driver's closing loop, hence
  // atomic.
  std::atomic<bool> done{false};
  std::thread driver([&] {
    std::string wid = xtest::find_window("ZEB 4.0");
    if (wid.empty()) {
      std::printf("the window did not appear\n");
    } else {
      xtest::WindowFrames frames(wid, true);
      if (!frames.ok()) std::printf("the X server cannot count frames (no DAMAGE): frame figures are 0\n");
      xtest::xdotool("windowfocus " + wid);
      xtest::xdotool("mousemove --window " + wid + " 400 300");
      // The settling second comes before s0 is read, so frames caused by the focus change and the
      // first pointer move stay out of the idle count.
      sleep_ms(1000);
      // Idle: nothing happens for 10 s.
      const std::uint64_t s0 = frames.frames();
      const double c0 = bench::cpu_seconds(), w0 = bench::wall_seconds();
      sleep_ms(10000);
      const double c1 = bench::cpu_seconds(), w1 = bench::wall_seconds();
      const std::uint64_t s1 = frames.frames();
      // The latency figures are running totals: l1 marks where the idle part ends, so l2 minus l1
      // covers the moves and keys alone.
      const xtest::InputLatency l1 = frames.input_latency();
      std::printf("idle: %.1f s, CPU %.3f s = %.3f %% of a core (goal: under 0.5 %%), %llu frames (cursor blink)\n",
                  w1 - w0, c1 - c0, 100.0 * (c1 - c0) / (w1 - w0), static_cast<unsigned long long>(s1 - s0));
      // Input: pointer moves and typed keys, each a change on the screen.
      const int moves = 40;
      std::vector<double> round_trip;
      for (int i = 0; i < moves; ++i) {
        // Read before xdotool starts, so a frame shown before that command returns still counts as
        // the answer. The wait below gives up after one second, which bounds a move that brings no
        // frame.
        const std::uint64_t f0 = frames.frames();
        const double t0 = bench::wall_seconds();
        // Successive targets always differ: i = 19 goes to (452, 316) and i = 20 back to (300,
        // 300). A repeated position would change nothing on the screen and run into the one-second
        // limit.
        xtest::xdotool("mousemove --window " + wid + " " + std::to_string(300 + 8 * (i % 20)) + " " +
                       std::to_string(300 + 16 * (i % 2)));
        while (frames.frames() == f0 && bench::wall_seconds() - t0 < 1.0) sleep_ms(0);
        round_trip.push_back((bench::wall_seconds() - t0) * 1000.0);
        sleep_ms(60);
      }
      xtest::xdotool("type --delay 60 abcdefghijklmnopqrst");
      sleep_ms(300);
      const xtest::InputLatency l2 = frames.input_latency();
      const std::uint64_t n = l2.frames - l1.frames;
      std::sort(round_trip.begin(), round_trip.end());
      std::printf("input to frame (the server's event time to the frame shown): %llu frames, mean %.2f ms, max %.2f ms\n",
                  static_cast<unsigned long long>(n),
                  n ? (l2.total_ms - l1.total_ms) / static_cast<double>(n) : 0.0, l2.max_ms);
      // With 40 sorted samples the median is taken as element 20, the upper of the two middle
      // ones.
      std::printf("xdotool mouse move to frame shown (includes starting xdotool): median %.2f ms, max %.2f ms\n",
                  round_trip[round_trip.size() / 2], round_trip.back());
    }
    // Close the window and quit without saving what was typed (Yes would
    // ask for a file name and keep the run going).
    for (int i = 0; i < 20 && !done; ++i) {
      // Up to 20 tries of at least half a second each, since one close request may not be enough
      // to end the editor. The loop stops as soon as zeb_main has returned.
      xtest::close_window(wid);
      sleep_ms(300);
      xtest::xdotool("key n");
      sleep_ms(200);
    }
  });
  std::string a0 = "zeb", a1 = "--console=window";
  char* argv[] = {a0.data(), a1.data(), nullptr};
  zeb_main(2, argv);
  // Must come before the join, or the driver would go on through its remaining tries after the
  // editor has quit.
  done = true;
  driver.join();
}

ZEB_BENCH(window_load) {
  namespace fs = std::filesystem;
  const std::string dir = test::corpus_dir();
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s: nothing to measure\n", dir.c_str());
    return;
  }
  xtest::Xvfb x;
  std::string why;
  if (!x.start(why)) {
    std::printf("no X server: %s: nothing to measure\n", why.c_str());
    return;
  }
  // This benchmark calls the reader directly instead of going through zeb_main, so it does the
  // resets that app::run would do.
  core::reset_all_state();
  pc::reset();
  std::string error;
  auto fe = pc::sdl::WindowFrontEnd::open(error);
  if (!fe) {
    std::printf("no window: %s\n", error.c_str());
    return;
  }
  // Returns the fastest of five passes over the whole corpus, in seconds; one pass is the sum over
  // all files, not a figure per file.
  auto load_all = [&]() {
    double best = 1e9;
    for (int rep = 0; rep < 5; ++rep) {
      const double t0 = bench::wall_seconds();
      for (const fs::path& f : files) {
        set_file_name(f.c_str());
        read_ansi();
      }
      best = std::min(best, bench::wall_seconds() - t0);
    }
    return best;
  };
  // The window stays open but detached during the bare pass, so the two passes differ in whether
  // the machine has a front end to serve.
  pc::set_front_end(nullptr);
  const double bare = load_all();
  xtest::WindowFrames counter(xtest::find_window("ZEB 4.0"));
  pc::set_front_end(fe.get());
  const std::uint64_t f0 = counter.frames();
  const double windowed = load_all();
  // Counts all five rounds, whereas windowed is the time of the best round only.
  const std::uint64_t frames = counter.frames() - f0;
  // fe still owns the window and destroys it on return, so the machine must let go of the raw
  // pointer first.
  pc::set_front_end(nullptr);
  std::printf("loading the %zu corpus files: %.1f ms without a front end, %.1f ms with the window "
              "(%+.1f %%, %llu frames shown over 5 rounds)\n",
              files.size(), bare * 1000, windowed * 1000, 100.0 * (windowed - bare) / bare,
              static_cast<unsigned long long>(frames));
}
#endif
