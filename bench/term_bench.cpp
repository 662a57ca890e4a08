// The terminal front end's output cost (bytes sent for a full repaint and
// for pointer moves) and its CPU use while the editor waits, measured in a
// real tmux pane.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "app/app.h"
#include "pc/machine.h"
#include "pc/term/renderer.h"
#include "support/tmux.h"

namespace {

struct Screen {
  std::uint8_t text[pc::TEXT_BYTES];
  std::uint8_t font[pc::FONT_BYTES];
};

// The screen after the start-up and the given script lines.
Screen screen_after(const std::string& lines) {
  std::string path = "/tmp/zeb_term_bench.txt";
  std::ofstream(path) << "poll 200\n" << lines << "poll 200\n";
  std::string a0 = "zeb", a1 = "--play";
  char* argv[] = {a0.data(), a1.data(), path.data(), nullptr};
  zeb_main(3, argv);
  Screen s;
  std::memcpy(s.text, pc::machine.text, sizeof s.text);
  std::memcpy(s.font, pc::machine.font, sizeof s.font);
  return s;
}

std::vector<pc::term::OutCell> frame_of(const Screen& s) {
  std::memcpy(pc::machine.text, s.text, sizeof s.text);
  std::memcpy(pc::machine.font, s.font, sizeof s.font);
  std::vector<pc::term::OutCell> f(2000);
  pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data());
  return f;
}

// Bytes the renderer sends for screen b after screen a (null: b as the
// first frame, a full repaint).
std::size_t bytes_for(const Screen* a, const Screen& b) {
  pc::term::Renderer r;
  r.resize(80, 25, 80);
  std::string out;
  if (a) {
    auto fa = frame_of(*a);
    r.draw(fa.data(), out);
    out.clear();
  }
  auto fb = frame_of(b);
  r.draw(fb.data(), out);
  return out.size();
}

// CPU time of a process so far, in seconds: the scheduler's nanosecond count
// where the kernel keeps one (clock ticks are too coarse for an idle
// program), else user and system time.
double cpu_ticks(int pid) {
  {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    if (sched >> ns) return static_cast<double>(ns) * 1e-9;
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state ppid pgrp session tty tpgid flags minflt
  // cminflt majflt cmajflt utime stime.
  if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                  &utime, &stime) != 2)
    return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU share of the editor idling in an 80 x 25 tmux pane for a few seconds.
void idle_cpu(const char* what, const std::string& file) {
  test::TmuxPane pane("zeb-term-bench", 80, 25, std::filesystem::current_path().string(),
                      std::string("exec ") + ZEB_BINARY_PATH + " --console=terminal " + file);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int pid = std::atoi(pane.format("#{pane_pid}").c_str());
  if (pid <= 0) {
    std::printf("idle CPU (%s): tmux not available\n", what);
    return;
  }
  double c0 = cpu_ticks(pid), w0 = bench::wall_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double c1 = cpu_ticks(pid), w1 = bench::wall_seconds();
  std::printf("idle CPU (%s): %.3f %% of a core over %.1f s (goal: under 0.5 %%)\n", what,
              (c1 - c0) / (w1 - w0) * 100.0, w1 - w0);
}

}  // namespace

ZEB_BENCH(terminal_output) {
  Screen start = screen_after("to 200 200\npoll 50\n");
  Screen sub_cell = screen_after("to 203 205\npoll 50\n");
  Screen next_cell = screen_after("to 208 200\npoll 50\n");
  Screen far = screen_after("to 400 300\npoll 50\n");
  std::printf("full repaint of the start-up screen: %zu bytes\n", bytes_for(nullptr, start));
  std::printf("pointer move within its cells (3, 5 pixels): %zu bytes\n", bytes_for(&start, sub_cell));
  std::printf("pointer move by one cell: %zu bytes\n", bytes_for(&start, next_cell));
  std::printf("pointer move across the screen: %zu bytes\n", bytes_for(&start, far));
  std::printf("unchanged screen: %zu bytes\n", bytes_for(&start, start));
}

ZEB_BENCH(terminal_idle_cpu) {
  idle_cpu("start-up screen", "");
  std::string path = "/tmp/zeb_term_bench_blink.ans";
  std::ofstream(path) << "\x1b[5;31mThis text blinks\x1b[0m\r\n";
  idle_cpu("a blinking picture", path);
}
