#include "app/batch_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/state.h"
#include "pc/clock.h"

namespace app::batch {
namespace {

constexpr int kDefaultWidth = 80;
constexpr double kRedrawSeconds = 0.1;

struct Progress {
  bool shown;           // standard error is a terminal
  bool shared;          // standard output goes to that terminal too
  bool on_screen;       // a bar is drawn on the current line
  long total, done;
  double started, drawn;  // seconds of pc::now_us
  int output_error;       // the first failed write to standard output
};
Progress progress;

void reset_progress() { progress = Progress{}; }
ZEB_REGISTER_RESET(reset_progress);

double now_seconds() { return static_cast<double>(pc::now_us()) / 1e6; }

int terminal_width() {
  winsize ws{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return kDefaultWidth;
}

// "1:05" or "1:02:03".
std::string clock_text(double seconds) {
  long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

void draw() {
  // The last column stays free: a line that fills the width wraps on some
  // terminals.
  const std::string text = bar_text(progress.done, progress.total, now_seconds() - progress.started,
                                    terminal_width() - 1);
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  progress.on_screen = true;
  progress.drawn = now_seconds();
}

void clear() {
  if (!progress.on_screen) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  progress.on_screen = false;
}

}  // namespace

int exit_status(long not_written) { return not_written == 0 ? kAllWritten : kSomeNotWritten; }

std::string bar_text(long done, long total, double elapsed, int width) {
  char counts[64];
  std::snprintf(counts, sizeof counts, " %ld/%ld", done, total);
  std::string tail = counts;
  if (elapsed > 0 && done > 0) {
    const double rate = done / elapsed;
    char r[48];
    std::snprintf(r, sizeof r, "  %.0f files/s  %s left", rate, clock_text((total - done) / rate).c_str());
    tail += r;
  }
  // The bar takes what the figures leave, between brackets.
  const int room = width - static_cast<int>(tail.size()) - 2;
  if (room < 4) return tail.substr(tail.size() > static_cast<std::size_t>(width) ? tail.size() - width : 0);
  const long filled = total > 0 ? room * (done < total ? done : total) / total : room;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(room - filled), '.') + "]" + tail;
}

void start(long total) {
  progress = Progress{};
  progress.total = total;
  progress.shown = ::isatty(STDERR_FILENO) == 1;
  progress.shared = progress.shown && ::isatty(STDOUT_FILENO) == 1;
  progress.started = now_seconds();
  if (progress.shown) draw();
}

void step() {
  ++progress.done;
  if (!progress.shown) return;
  if (progress.done >= progress.total || now_seconds() - progress.drawn >= kRedrawSeconds) draw();
}

void print_line(const std::string& text) {
  if (text.empty()) return;  // most files complete no lines: the bar stays
  if (progress.shared) clear();
  // One write for the whole text: processes that share one log file (xargs
  // -P, say) then never cut each other's lines.
  std::fflush(stdout);
  const char* p = text.data();
  std::size_t n = text.size();
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (progress.output_error == 0) progress.output_error = w < 0 ? errno : EIO;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  if (progress.shared) draw();
}

int output_error() { return progress.output_error; }

void print_error(const std::string& text) {
  const bool redraw = progress.on_screen;
  clear();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  if (redraw) draw();
}

void finish() {
  if (!progress.shown) return;
  std::fflush(stdout);
  draw();
  std::fputc('\n', stderr);
  std::fflush(stderr);
  progress.on_screen = false;
}

}  // namespace app::batch
