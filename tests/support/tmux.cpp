#include "support/tmux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace test {

bool have_tmux() {
  int st = -1;
  run_command("tmux -V >/dev/null 2>&1", &st);
  return st == 0;
}

TmuxPane::TmuxPane(const std::string& name, int cols, int rows, const std::string& dir,
                   const std::string& command)
    : socket_(name + "-" + std::to_string(getpid())) {
  tmux("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
       shell_quote(dir) + " " + shell_quote(command));
}

TmuxPane::~TmuxPane() {
  if (tty_fd_ >= 0) ::close(tty_fd_);
  tmux("kill-server");
}

std::string TmuxPane::tmux(const std::string& args, int* status) {
  return run_command("TERM=xterm LANG=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1", status);
}

std::string TmuxPane::capture() { return tmux("capture-pane -p -t t"); }

std::string TmuxPane::format(const std::string& f) {
  std::string s = tmux("display-message -p -t t " + shell_quote(f));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void TmuxPane::send_bytes(const std::string& bytes) {
  std::string hex;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, " %02x", c);
    hex += b;
  }
  tmux("send-keys -t t -H" + hex);
}

int TmuxPane::input_queued() {
  if (tty_fd_ < 0) {
    const std::string tty = format("#{pane_tty}");
    // Only looked at, never read: the program's input stays its own.
    tty_fd_ = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty_fd_ < 0) return -1;
  }
  int queued = 0;
  return ::ioctl(tty_fd_, FIONREAD, &queued) == 0 ? queued : -1;
}

std::string capture_row(const std::string& capture, int row) {
  std::size_t start = 0;
  for (int r = 0; r < row && start != std::string::npos; ++r) {
    start = capture.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return std::string();
  return capture.substr(start, capture.find('\n', start) - start);
}

}  // namespace test
