#include "pc/term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/end_request.h"
#include "pc/signals.h"
#include "pc/wakeup.h"

namespace pc::term::tty {

namespace {

// ---- what the signal handlers may touch ----
volatile std::sig_atomic_t g_active = 0;       // the terminal is ours
volatile std::sig_atomic_t g_kitty_pushed = 0;  // the kitty key flags are pushed
volatile std::sig_atomic_t g_screen_left = 0;   // leave_screen ran since raw mode
volatile std::sig_atomic_t g_winch = 0;
volatile std::sig_atomic_t g_held_at_stop = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_in_fd = 0;
int g_out_fd = 1;
struct termios g_saved_termios;

const char kResetModes[] =
    "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036r";
// What was drawn is cleared before the main screen comes back: a terminal
// without an alternate screen (GNU screen by default) would keep it.
const char kResetScreen[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

void on_winch(int) {
  g_winch = 1;
  wake_up();
}

void at_exit_give_back() { give_back(); }

// Sets the line, again when a signal cut the call short. From the background
// (an editor sent on with bg) the call raises SIGTTOU, which stops us in the
// middle of it and returns EINTR once we continue; the settings must still
// be made. Only async-signal-safe calls.
void set_line(const struct termios& t) {
  while (::tcsetattr(g_in_fd, TCSANOW, &t) != 0 && errno == EINTR) {
  }
}

// A stopped editor leaves the user's shell a usable terminal: no alternate
// screen, no mouse reports.
void before_stop() {
  g_held_at_stop = g_active;
  give_back();
}

void after_continue() {
  if (!g_held_at_stop) return;
  g_held_at_stop = 0;
  g_continued = 1;
  wake_up();
}

}  // namespace

void write_all(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(g_out_fd, p, n);
    if (w < 0) {
      // A terminal that stops reading must not hold an end: the rescue and
      // the exit come before the rest of this output.
      if ((errno == EINTR || errno == EAGAIN) && end_requested()) return;
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf = {g_out_fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Only async-signal-safe calls.
void leave_screen() {
  if (!g_active || g_screen_left) return;
  g_screen_left = 1;
  write_all(kResetModes, sizeof kResetModes - 1);
  if (g_kitty_pushed) write_all(KITTY_POP, sizeof KITTY_POP - 1);
  write_all(kResetScreen, sizeof kResetScreen - 1);
}

void give_back() {
  if (!g_active) return;
  leave_screen();
  g_active = 0;
  const int saved_errno = errno;
  set_line(g_saved_termios);
  errno = saved_errno;
}

bool held() { return g_active != 0; }

void set_kitty_pushed(bool pushed) { g_kitty_pushed = pushed ? 1 : 0; }

bool open(std::string& error) {
  if (!::isatty(0) || !::isatty(1)) {
    error = "standard input and output are not a terminal";
    return false;
  }
  if (::tcgetattr(0, &g_saved_termios) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  g_in_fd = 0;
  g_out_fd = 1;
  // Output goes through a description of the terminal of our own that never
  // blocks (the shell's, shared through standard output, stays as it is), so
  // that a full terminal is waited for where an end request is seen.
  const int out = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (out >= 0 && ::isatty(out)) g_out_fd = out;
  else if (out >= 0) ::close(out);
  open_wakeup();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(at_exit_give_back);
    exit_hook = true;
  }
  // A signal that ends the process gives the terminal back first.
  install_signal_handlers();
  set_terminal_give_back(give_back);
  set_resize_handler(on_winch);
  set_stop_handlers(before_stop, after_continue);
  return true;
}

void close() {
  give_back();
  if (g_out_fd != 1) {
    ::close(g_out_fd);
    g_out_fd = 1;
  }
  g_kitty_pushed = 0;
  set_resize_handler(nullptr);
  set_stop_handlers(nullptr, nullptr);
  set_terminal_give_back(nullptr);
  uninstall_signal_handlers();
}

void enter_raw() {
  struct termios raw = g_saved_termios;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;  // reads never wait: poll() does the waiting
  raw.c_cc[VTIME] = 0;
  set_line(raw);
  g_screen_left = 0;
  g_active = 1;
}

bool size(Size& s) {
  struct winsize ws{};
  if (::ioctl(g_out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  s.cols = ws.ws_col;
  s.rows = ws.ws_row;
  s.xpixel = ws.ws_xpixel;
  s.ypixel = ws.ws_ypixel;
  return true;
}

bool take_resized() {
  if (!g_winch) return false;
  g_winch = 0;
  return true;
}

bool take_continued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

int in_fd() { return g_in_fd; }

}  // namespace pc::term::tty
