/*
 * Drives a pane by running the tmux command through a shell, once for each request. The tmux
 * method puts the same socket name and mark before every command, so all requests reach one
 * server, and what that server starts inherits the mark by which the destructor finds leftovers.
 * Only input_queued goes round tmux, to the pane's terminal device.
 */
#include "support/tmux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "support/proc.h"

namespace test {

bool have_tmux() {
  int st = -1;
  run_command("tmux -V >/dev/null 2>&1", &st);
  return st == 0;
}

// Name "a" in process 42 gives the mark ZEB_TEST_TMUX=a-42 and the socket a-42.
std::string TmuxPane::mark_of(const std::string& name) {
  return "ZEB_TEST_TMUX=" + name + "-" + std::to_string(getpid());
}

TmuxPane::TmuxPane(const std::string& name) : socket_(name + "-" + std::to_string(getpid())), mark_(mark_of(name)) {}

TmuxPane::TmuxPane(const std::string& name, int cols, int rows, const std::string& dir,
                   const std::string& command)
    : TmuxPane(name) {
  tmux("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
       shell_quote(dir) + " " + shell_quote(command));
}

// What the server ran gets SIGHUP as the server goes and is given the time
// to act on it; whatever is left then is killed.
TmuxPane::~TmuxPane() {
  if (tty_fd_ >= 0) ::close(tty_fd_);
  // The server carries the mark too, so it has to go first; otherwise end_marked would wait out
  // its full time.
  tmux("kill-server");
  end_marked(mark_);
}

std::string TmuxPane::new_session_command(const std::string& config, const std::string& command) const {
  return "exec env " + mark_ + " tmux -L " + socket_ + " -f " + shell_quote(config) + " new-session -s t " +
         shell_quote(command);
}

std::string TmuxPane::tmux(const std::string& args, int* status) {
  // Errors are joined to the output, so only the status tells a message from a result. Socket and
  // mark go in unquoted: a pane's name must be a plain shell word.
  return run_command("TERM=xterm LANG=C.UTF-8 " + mark_ + " tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1",
                     status);
}

std::string TmuxPane::capture() { return tmux("capture-pane -p -t t"); }

std::string TmuxPane::capture_colours(int row) {
  // tmux counts negative rows back into the history, so they must not reach -S.
  if (row < 0) return tmux("capture-pane -p -e -t t");
  return tmux("capture-pane -p -e -t t -S " + std::to_string(row) + " -E " + std::to_string(row));
}

std::string TmuxPane::format(const std::string& f) {
  // tmux ends the expansion with a newline, which would defeat the exact comparison in
  // wait_for_format.
  std::string s = tmux("display-message -p -t t " + shell_quote(f));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void TmuxPane::send_bytes(const std::string& bytes) {
  std::string hex;
  char b[4];
  // Unsigned, so that byte C3 prints as c3 and not sign-extended; a blank, two digits and the NUL
  // fill b exactly.
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, " %02x", c);
    hex += b;
  }
  tmux("send-keys -t t -H" + hex);
}

void TmuxPane::type(const std::string& text, bool enter) {
  // With -l the text "Enter" is typed as five letters; the key itself needs a call without it.
  tmux("send-keys -t t -l " + shell_quote(text));
  if (enter) tmux("send-keys -t t Enter");
}

int TmuxPane::input_queued() {
  // Opened on first use and kept until the destructor; a failed open is tried again on the next
  // call.
  if (tty_fd_ < 0) {
    const std::string tty = format("#{pane_tty}");
    // Only looked at, never read: the program's input stays its own.
    tty_fd_ = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty_fd_ < 0) return -1;
  }
  int queued = 0;
  return ::ioctl(tty_fd_, FIONREAD, &queued) == 0 ? queued : -1;
}

bool TmuxPane::newest_buffer(std::string& text) {
  int status = -1;
  text = tmux("show-buffer", &status);
  if (status != 0) text.clear();
  return status == 0;
}

bool TmuxPane::wait_for_row(int row, const std::string& text, int ms) {
  // wait_for returns the last capture whether or not the text came, so that capture is judged once
  // more.
  const std::string last =
      wait_for([&](const std::string& s) { return capture_row(s, row).find(text) != std::string::npos; }, ms);
  return capture_row(last, row).find(text) != std::string::npos;
}

std::string capture_row(const std::string& capture, int row) {
  std::size_t start = 0;
  for (int r = 0; r < row && start != std::string::npos; ++r) {
    start = capture.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return std::string();
  // A last row without a newline makes the count huge, and substr stops at the end: row 1 of
  // "a\nb" is "b".
  return capture.substr(start, capture.find('\n', start) - start);
}

}  // namespace test
