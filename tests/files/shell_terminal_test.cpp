// Shell to DOS on a real terminal: the editor gives the terminal to the
// shell and takes it back. A tmux pane of the test's own server stands in
// for the user's terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/run.h"

namespace {

std::string run_command(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = st;
  return out;
}

class Pane {
 public:
  explicit Pane(const std::string& dir) : socket_("zeb-shell-test-" + std::to_string(getpid())) {
    const std::string cmd = "SHELL=/bin/sh " + std::string(ZEB_BINARY) + " --console=terminal; echo ended; sleep 30";
    tmux("new-session -d -s t -x 80 -y 25 -c '" + dir + "' '" + cmd + "'");
  }
  ~Pane() { tmux("kill-server"); }
  std::string tmux(const std::string& args) {
    return run_command("TERM=xterm LANG=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  void send_bytes(const std::string& bytes) {
    std::string hex;
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, " %02x", c);
      hex += b;
    }
    tmux("send-keys -t t -H" + hex);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Waits until the pane shows text; returns what it shows.
  std::string wait_for(const std::string& text) {
    std::string last;
    for (int waited = 0; waited < 8000; waited += 50) {
      last = tmux("capture-pane -p -t t");
      if (last.find(text) != std::string::npos) return last;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
  }

 private:
  std::string socket_;
};

}  // namespace

TEST(ShellTerminal, ShellGetsTerminalAndEditorComesBack) {
  int st = -1;
  run_command("tmux -V >/dev/null 2>&1", &st);
  if (st != 0) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  Pane pane(test::temp_dir());
  std::string s = pane.wait_for("untitled.ans");
  ASSERT_NE(s.find("untitled.ans"), std::string::npos) << s;
  // File > Shell to DOS with the mouse (SGR reports, one-based cells).
  pane.send_bytes("\x1b[<0;8;1M");
  pane.send_bytes("\x1b[<32;12;9M");
  pane.send_bytes("\x1b[<0;12;9m");
  s = pane.wait_for("Shelling to DOS... type EXIT to return to ZEB 4.0...");
  ASSERT_NE(s.find("Shelling to DOS"), std::string::npos) << s;
  EXPECT_EQ(s.find("untitled.ans"), std::string::npos) << s;  // the editor's screen is gone
  pane.tmux("send-keys -t t 'echo $((6*7))' Enter");
  s = pane.wait_for("42\n");
  EXPECT_NE(s.find("42\n"), std::string::npos) << s;
  pane.tmux("send-keys -t t exit Enter");
  s = pane.wait_for("untitled.ans");
  ASSERT_NE(s.find("untitled.ans"), std::string::npos) << s;
  EXPECT_EQ(s.find("Shelling"), std::string::npos) << s;
  EXPECT_NE(s.find("File  Edit  Button1"), std::string::npos) << s;
  // The editor still answers: Esc and yes end it.
  pane.tmux("send-keys -t t Escape");
  pane.wait_for("quit ZEB?");
  pane.tmux("send-keys -t t y");
  s = pane.wait_for("ended");
  EXPECT_NE(s.find("ended"), std::string::npos) << s;
}
