// The editor in a real terminal: a tmux pane on a tmux server of the test's
// own, driven with send-keys and read back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/term/renderer.h"
#include "support/run.h"

namespace {

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string run_command(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = st;
  return out;
}

bool have_tmux() {
  int st = -1;
  run_command("tmux -V >/dev/null 2>&1", &st);
  return st == 0;
}

class Pane {
 public:
  // Starts the editor in a detached pane of cols x rows.
  Pane(int cols, int rows) {
    socket_ = "zeb-term-test-" + std::to_string(getpid());
    dir_ = test::temp_dir();
    // The shell stays after the editor ends, so the pane's modes can be read.
    std::string cmd = std::string(ZEB_BINARY) + " --console=terminal; echo ended; sleep 60";
    tmux("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
         shell_quote(dir_) + " " + shell_quote(cmd));
  }
  ~Pane() { tmux("kill-server"); }

  std::string tmux(const std::string& args, int* status = nullptr) {
    return run_command("TERM=xterm LANG=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1",
                       status);
  }
  std::string capture() { return tmux("capture-pane -p -t t"); }
  std::string format(const std::string& f) {
    std::string s = tmux("display-message -p -t t " + shell_quote(f));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  void send_bytes(const std::string& bytes) {
    std::string hex;
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, " %02x", c);
      hex += b;
    }
    tmux("send-keys -t t -H" + hex);
  }
  // The editor: the child of the pane's shell.
  int pid() {
    int shell = std::atoi(format("#{pane_pid}").c_str());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "stat");
      std::string stat((std::istreambuf_iterator<char>(in)), {});
      std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state;
      int ppid = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == shell &&
          stat.find("(zeb)") != std::string::npos)
        return std::atoi(name.c_str());
    }
    return -1;
  }

  // Waits until pred(capture) holds; returns the last capture.
  template <typename Pred>
  std::string wait_for(Pred pred, int ms = 8000) {
    std::string last;
    for (int waited = 0; waited < ms; waited += 50) {
      last = capture();
      if (pred(last)) return last;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
  }

 private:
  std::string socket_;
  std::string dir_;
};

// The screen that text memory shows in the terminal, as capture-pane gives
// it: one line per row, trailing blanks dropped.
std::string expected_screen() {
  pc::term::GlyphMap glyphs;
  glyphs.update(pc::machine.font);
  std::vector<pc::term::OutCell> frame(2000);
  pc::term::build_text_frame(pc::machine, glyphs, true, frame.data());
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) {
      char buf[4];
      line.append(buf, static_cast<std::size_t>(pc::utf8_encode(frame[static_cast<std::size_t>(r * 80 + c)].ch, buf)));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string trim_lines(const std::string& s) {
  std::string out, line;
  for (char c : s) {
    if (c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

#define REQUIRE_TMUX() \
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

TEST(TermTmux, StartTypeAndClickMatchTextMemory) {
  REQUIRE_TMUX();
  // The same input through the scripted front end gives the text memory
  // that the pane must show.
  test::play(
      "poll 200\n"
      "to 100 392\nbuttons 1\npoll 60\nbuttons 0\npoll 100\n"
      "type Hi\npoll 100\n");
  std::string want = expected_screen();
  std::uint8_t clicked_attr = pc::machine.text[1 * 160 + 1];

  Pane pane(80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  // A click on the colour row (column 12, row 24) as an SGR report.
  pane.send_bytes("\x1b[<0;13;25M");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  pane.send_bytes("\x1b[<0;13;25m");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  pane.tmux("send-keys -t t -l Hi");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want; });
  EXPECT_EQ(trim_lines(got), want);
  (void)clicked_attr;
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1");
}

TEST(TermTmux, SmallPaneShowsMessageUntilResized) {
  REQUIRE_TMUX();
  test::play("poll 200\n");
  std::string want = expected_screen();
  Pane pane(79, 24);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("at least 80 x 25") != std::string::npos; });
  ASSERT_NE(got.find("at least 80 x 25"), std::string::npos) << got;
  EXPECT_NE(got.find("79 x 24"), std::string::npos) << got;
  pane.tmux("resize-window -t t -x 80 -y 25");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want; });
  EXPECT_EQ(trim_lines(got), want);
  // Larger: the screen at the top left.
  pane.tmux("resize-window -t t -x 100 -y 30");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want + "\n\n\n\n\n"; });
  EXPECT_EQ(trim_lines(got), want + "\n\n\n\n\n");
}

class TermTmuxSignal : public testing::TestWithParam<int> {};

TEST_P(TermTmuxSignal, TerminalModesRestored) {
  REQUIRE_TMUX();
  Pane pane(80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  const std::string modes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}";
  EXPECT_EQ(pane.format(modes), "1 1 1");
  int pid = pane.pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, GetParam()), 0);
  got = pane.wait_for([](const std::string& s) { return s.find("ended") != std::string::npos; });
  ASSERT_NE(got.find("ended"), std::string::npos) << got;
  EXPECT_EQ(pane.format(modes + " #{cursor_flag}"), "0 0 0 1");
}

INSTANTIATE_TEST_SUITE_P(Signals, TermTmuxSignal, testing::Values(SIGTERM, SIGSEGV, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& p) {
                           switch (p.param) {
                             case SIGTERM: return std::string("TERM");
                             case SIGSEGV: return std::string("SEGV");
                             case SIGINT: return std::string("INT");
                             default: return std::string("HUP");
                           }
                         });

}  // namespace
