// Copy in a terminal sends the marked text with OSC 52: tmux, told to take
// it (set-clipboard on), keeps it as its newest paste buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/term/osc52.h"
#include "support/run.h"
#include "support/tmux.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string report(int code, int col, int row, bool release = false) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
         (release ? "m" : "M");
}

// A press at one cell, a drag to another, the release there.
std::string drag(int c0, int r0, int c1, int r1) {
  return report(0, c0, r0) + report(32, c1, r1) + report(0, c1, r1, true);
}

}  // namespace

TEST(Osc52, EncodesTheTextInBase64) {
  const struct {
    std::string text, sequence;
  } cases[] = {{"", "\x1b]52;c;\x07"},
               {"H", "\x1b]52;c;SA==\x07"},
               {"Hi", "\x1b]52;c;SGk=\x07"},
               {"Hi\n", "\x1b]52;c;SGkK\x07"},
               {"\xe2\x96\x88\xff", "\x1b]52;c;4paI/w==\x07"}};
  for (const auto& c : cases) EXPECT_EQ(pc::term::osc52_sequence(c.text), c.sequence) << c.text;
}

TEST(TmuxClipboard, CopySendsTheTextWithOsc52) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  test::TmuxPane pane("zeb-clip-test", 80, 25, test::temp_dir(),
                      std::string(ZEB_BINARY) + " --console=terminal; echo ended; sleep 60");
  pane.tmux("set-option -g set-clipboard on");
  ASSERT_NE(pane.wait_for_text("untitled.ans").find("untitled.ans"), std::string::npos);
  pane.send_bytes("Hi there\r");
  pane.send_bytes("\xe2\x96\x88 2");  // a full block, typed as the terminal sends it
  pane.wait_for_text("\xe2\x96\x88 2");
  pane.send_bytes(drag(18, 0, 20, 7));  // Button1: Select
  sleep_ms(300);
  pane.send_bytes(drag(0, 1, 12, 2));   // the two rows, blanks at their ends
  sleep_ms(300);
  pane.send_bytes(drag(12, 0, 13, 3));  // Edit: Copy
  std::string buffer;
  for (int waited = 0; waited < 15000; waited += 50) {
    int status = 0;
    buffer = pane.tmux("show-buffer", &status);
    if (status == 0 && buffer.find("Hi") != std::string::npos) break;
    sleep_ms(50);
  }
  EXPECT_EQ(buffer, "Hi there\n\xe2\x96\x88 2\n");
}
