// The editor in a real terminal: a tmux pane on a tmux server of the test's
// own, driven with send-keys and read back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/repeat_hold.h"
#include "pc/term/decoder.h"
#include "pc/term/sixel.h"
#include "support/editor_pane.h"
#include "support/run.h"
#include "support/tmux.h"
#include "support/wait.h"

namespace {

// A cell as the user sees it: its character and PC colours.
struct Shown {
  char32_t ch;
  int fg, bg;
};

// What the user sees of text memory, worked out here from the machine, not
// by the terminal's renderer: each cell's character as its Unicode one, and
// its colours (a dark background while blinking is on, as it is at start);
// where the drawn pointer stands, the cell it covers, its hot spot with
// foreground and background swapped; a blank where nothing of the glyph
// shows (a blank glyph, or a foreground on its own background).
std::vector<Shown> shown_cells(const pc::Machine& m) {
  std::vector<Shown> cells(2000);
  for (int i = 0; i < 2000; ++i) {
    std::uint8_t ch = m.text[i * 2], a = m.text[i * 2 + 1];
    bool hot = false;
    const int dc = i % 80 - m.pointer.col, dr = i / 80 - m.pointer.row;
    if (m.pointer.shown && dc >= 0 && dc < 2 && dr >= 0 && dr < 2 && ch == m.pointer.first_code + dr * 2 + dc) {
      ch = m.pointer.under[dr * 2 + dc][0];
      a = m.pointer.under[dr * 2 + dc][1];
      hot = dr == 0 && dc == 0;
    }
    Shown c{pc::cp437_to_unicode(ch), a & 15, m.blink_enabled ? (a >> 4) & 7 : a >> 4};
    if (hot) {
      // Swapped, a cell showing nothing but its background shows a
      // background of white (black where it was white).
      if (c.fg == c.bg) c = {U' ', c.bg == 15 ? 0 : 15, c.bg};
      std::swap(c.fg, c.bg);
    }
    if (ch == 0x00 || ch == 0x20 || ch == 0xFF || c.fg == c.bg) c.ch = U' ';
    if (c.ch == U' ') c.fg = c.bg;
    cells[static_cast<std::size_t>(i)] = c;
  }
  return cells;
}

// The screen that text memory shows in the terminal, as capture-pane gives
// it: one line per row, trailing blanks dropped.
std::string expected_screen() {
  const std::vector<Shown> frame = shown_cells(pc::machine);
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

// The colours of every cell of capture-pane -e output, as PC colours
// (foreground, background); -1 where tmux has its default colour, -2 for
// the trailing blanks that capture-pane leaves out.
struct Colours {
  int fg[25][80];
  int bg[25][80];
};

Colours captured_colours(const std::string& s) {
  static const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Colours c;
  for (auto& row : c.fg) for (int& v : row) v = -2;
  for (auto& row : c.bg) for (int& v : row) v = -2;
  int fg = -1, bg = -1, r = 0, col = 0;
  for (std::size_t i = 0; i < s.size() && r < 25;) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      ++r;
      col = 0;
      ++i;
      continue;
    }
    if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t end = s.find('m', i);
      if (end == std::string::npos) break;
      std::string params = s.substr(i + 2, end - i - 2);
      std::size_t pos = 0;
      do {
        int v = std::atoi(params.c_str() + pos);
        if (v == 0) fg = bg = -1;
        else if (v >= 30 && v <= 37) fg = pc_of_ansi[v - 30];
        else if (v >= 90 && v <= 97) fg = 8 + pc_of_ansi[v - 90];
        else if (v >= 40 && v <= 47) bg = pc_of_ansi[v - 40];
        else if (v == 39) fg = -1;
        else if (v == 49) bg = -1;
        pos = params.find(';', pos);
        if (pos != std::string::npos) ++pos;
      } while (pos != std::string::npos);
      i = end + 1;
      continue;
    }
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (col < 80) {
      c.fg[r][col] = fg;
      c.bg[r][col] = bg;
    }
    ++col;
    i += static_cast<std::size_t>(len);
  }
  return c;
}

// Every cell that shows something has the foreground and background of the
// text memory (16 colours: bright foregrounds, dark backgrounds).
void expect_colours_of_text_memory(const std::string& capture_e, const std::vector<Shown>& frame) {
  Colours c = captured_colours(capture_e);
  int wrong = 0;
  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col) {
      const Shown& want = frame[static_cast<std::size_t>(r * 80 + col)];
      if (c.bg[r][col] == -2 && want.ch == U' ') continue;
      bool bg_ok = c.bg[r][col] == static_cast<int>(want.bg) || (c.bg[r][col] == -1 && want.bg == 0 && want.ch == U' ');
      bool fg_ok = want.ch == U' ' || c.fg[r][col] == static_cast<int>(want.fg);
      if (!(bg_ok && fg_ok) && wrong++ < 5)
        ADD_FAILURE() << "cell " << col << "," << r << ": fg " << c.fg[r][col] << " bg " << c.bg[r][col]
                      << ", want fg " << want.fg << " bg " << want.bg;
    }
  EXPECT_EQ(wrong, 0);
}

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

TEST(TermTmux, StartTypeAndClickMatchTextMemory) {
  REQUIRE_TMUX();
  // The same input through the scripted front end gives the text memory
  // that the pane must show.
  ASSERT_EQ(test::play("poll 200\n"
                       "to 100 392\nbuttons 1\npoll 60\nbuttons 0\npoll 100\n"
                       "type Hi\npoll 100\n"),
            test::Ended::script);
  // The click picks foreground 2, so the pane only matches if it was handled.
  ASSERT_EQ(canvas.current_attr, 0x02);
  std::string want = expected_screen();
  const std::vector<Shown> frame = shown_cells(pc::machine);

  test::EditorPane pane("zeb-term-test", 80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  // A click on the colour row (column 12, row 24) as an SGR report.
  ASSERT_TRUE(pane.feed("\x1b[<0;13;25M"));
  ASSERT_TRUE(pane.feed("\x1b[<0;13;25m"));
  pane.type("Hi");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want; });
  EXPECT_EQ(trim_lines(got), want);
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1");
  EXPECT_EQ(pane.format("#{pane_title}"), "ZEB - untitled.ans");
  expect_colours_of_text_memory(pane.capture_colours(), frame);
  // Nothing changes, nothing is sent: once the last frame (which may still
  // move the cursor) is out, nothing more comes for 600 ms.
  std::string out_path = test::temp_dir() + "/out.bin";
  pane.tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + out_path));
  auto sent = [&] {
    std::ifstream in(out_path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : 0L;
  };
  long before = 0;
  EXPECT_TRUE(test::wait_until([&] {
    before = sent();
    return test::holds_for([&] { return sent() == before; }, 600);
  }, 15000, 0)) << "the editor keeps sending while nothing changes";
}

TEST(TermTmux, SmallPaneShowsMessageUntilResized) {
  REQUIRE_TMUX();
  ASSERT_EQ(test::play("poll 200\n"), test::Ended::script);
  std::string want = expected_screen();
  test::EditorPane pane("zeb-term-test", 79, 24);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("at least 80 x 24") != std::string::npos; });
  ASSERT_NE(got.find("at least 80 x 24"), std::string::npos) << got;
  EXPECT_NE(got.find("79 x 24"), std::string::npos) << got;
  // What is done while only the message shows must not reach the hidden
  // screen: a click in the edit area, typing, Esc.
  ASSERT_TRUE(pane.feed("\x1b[<0;10;10M"));
  ASSERT_TRUE(pane.feed("\x1b[<0;10;10mabc\x1b"));
  // The lone Esc is the Esc key only once the wait for the rest of a
  // sequence is over: that long, the terminal stays small.
  test::input_gap(static_cast<int>(2 * pc::term::InputAssembler::ESC_WAIT_MS));
  pane.tmux("resize-window -t t -x 80 -y 25");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want; });
  EXPECT_EQ(trim_lines(got), want);
  // Larger: the screen at the top left.
  pane.tmux("resize-window -t t -x 100 -y 30");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want + "\n\n\n\n\n"; });
  EXPECT_EQ(trim_lines(got), want + "\n\n\n\n\n");
}

// With no display and no --console, the editor starts in the terminal.
TEST(TermTmux, TerminalByDefaultWithoutADisplay) {
  REQUIRE_TMUX();
  test::TmuxPane pane("zeb-term-default", 80, 25, test::temp_dir(),
                      "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ZEB_BINARY) + "; echo ended; sleep 60");
  std::string got = pane.wait_for_text("untitled.ans", 15000);
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  EXPECT_EQ(got.find("ended"), std::string::npos) << got;
  EXPECT_EQ(pane.format("#{alternate_on}"), "1");
  EXPECT_EQ(pane.format("#{pane_title}"), "ZEB - untitled.ans");
}

// In a larger pane the cells below and right of the screen show nothing, so
// a press there does nothing: a right press below the colour row would
// otherwise set the background of the drawing colour.
TEST(TermTmux, PressBesideTheScreenDoesNothing) {
  REQUIRE_TMUX();
  test::EditorPane pane("zeb-term-test", 100, 30);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  ASSERT_TRUE(pane.feed("\x1b[<2;11;28M"));
  ASSERT_TRUE(pane.feed("\x1b[<2;11;28m"));
  // Then a left press on colour 12 of the colour row, which shows when
  // both have been handled.
  ASSERT_TRUE(pane.feed("\x1b[<0;61;25M"));
  pane.send_bytes("\x1b[<0;61;25m");
  Colours c{};
  test::wait_until([&] {
    c = captured_colours(pane.capture_colours());
    return c.fg[23][0] == 12;
  }, 15000, 50);
  EXPECT_EQ(c.fg[23][0], 12);
  EXPECT_EQ(c.bg[23][0], 0);
}

// The shell of Shell to DOS leaves the terminal without echo and line
// editing; the editor still gives back the settings it found at start.
TEST(TermTmux, ShellToDosLeavesTheStartSettingsForTheEnd) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/shell_settings";
  std::filesystem::create_directories(dir);
  const std::string shell = dir + "/shell.sh";
  {
    std::ofstream f(shell);
    f << "#!/bin/sh\nstty -echo -icanon\n";
  }
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  test::EditorPane pane("zeb-term-shell", 80, 25, "", dir,
                        "stty -g > before; SHELL=" + test::shell_quote(shell), "; stty -g > after");
  ASSERT_TRUE(pane.started()) << pane.capture();
  // File, drag down to "Shell to DOS" (screen row 8), release.
  ASSERT_TRUE(pane.feed("\x1b[<0;8;1M"));
  ASSERT_TRUE(pane.feed("\x1b[<32;8;9M"));
  pane.send_bytes("\x1b[<0;8;9m");
  // The shell ends at once and the editor comes back; then Esc and yes.
  std::string got = pane.wait_for([](const std::string& s) { return s.find("Shelling") == std::string::npos &&
                                                         s.find("untitled.ans") != std::string::npos; }, 15000);
  pane.send_bytes("\x1b");
  got = pane.wait_for_text("[YES]/N", 15000);
  ASSERT_NE(got.find("[YES]/N"), std::string::npos) << got;
  pane.send_bytes("y");
  got = pane.wait_for_text("ended", 15000);
  ASSERT_NE(got.find("ended"), std::string::npos) << got;
  EXPECT_EQ(test::read_file(dir + "/after"), test::read_file(dir + "/before"));
}

// While the shell of Shell to DOS runs, the terminal is a plain one again
// (main screen, no mouse reports, cursor shown); afterwards the editor's
// modes and screen come back.
TEST(TermTmux, ShellToDosGivesTheTerminalBack) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/shell_modes";
  std::filesystem::create_directories(dir);
  const std::string shell = dir + "/shell.sh";
  {
    std::ofstream f(shell);
    f << "#!/bin/sh\necho in-shell\nread x\n";
  }
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  test::EditorPane pane("zeb-term-shell-modes", 80, 25, "", dir, "SHELL=" + test::shell_quote(shell));
  ASSERT_TRUE(pane.started()) << pane.capture();
  const std::string modes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}";
  // File, drag down to "Shell to DOS" (screen row 8), release.
  ASSERT_TRUE(pane.feed("\x1b[<0;8;1M"));
  ASSERT_TRUE(pane.feed("\x1b[<32;8;9M"));
  pane.send_bytes("\x1b[<0;8;9m");
  std::string got = pane.wait_for_text("in-shell");
  ASSERT_NE(got.find("in-shell"), std::string::npos) << got;
  EXPECT_EQ(pane.format(modes), "0 0 0 1");
  pane.send_bytes("\r");
  got = pane.wait_for([](const std::string& s) { return s.find("in-shell") == std::string::npos &&
                                                         s.find("untitled.ans") != std::string::npos; });
  EXPECT_NE(got.find("untitled.ans"), std::string::npos) << got;
  EXPECT_EQ(pane.wait_for_format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}", "1 1 1"), "1 1 1");
}

// Blinking cells blink in the terminal itself: the front end shows the
// foreground and then hides it, whatever the terminal does with SGR 5.
TEST(TermTmux, BlinkingTextBlinksInThePane) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/blink";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/blink.ans") << "\x1b[5;31mBLINKING\x1b[0m\r\n";
  test::EditorPane pane("zeb-term-blink", 80, 25, "blink.ans", dir);
  std::string got = pane.wait_for_text("blink.ans");
  ASSERT_NE(got.find("blink.ans"), std::string::npos) << got;
  bool shown = false, hidden = false;
  test::wait_until([&] {
    const std::string line = test::capture_row(pane.capture(), 1);
    if (line.rfind("BLINKING", 0) == 0) shown = true;
    if (line.substr(0, 8).find_first_not_of(' ') == std::string::npos) hidden = true;
    return shown && hidden;
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
  // Never SGR 5: the terminal is not trusted with the blink.
  EXPECT_EQ(pane.capture_colours().find("\x1b[5"), std::string::npos);
}

// The SGR background (40-47, 100-107; 0 for the default) in force where
// text first appears in a capture with escapes; -1 if it does not.
int background_at(const std::string& styled, const std::string& text) {
  const std::size_t end = styled.find(text);
  if (end == std::string::npos) return -1;
  int bg = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (styled[i] != '\x1b' || i + 1 >= end || styled[i + 1] != '[') continue;
    const std::size_t m = styled.find('m', i);
    if (m == std::string::npos || m > end) break;
    std::string params = styled.substr(i + 2, m - i - 2);
    std::size_t start = 0;
    while (start <= params.size()) {
      std::size_t semi = params.find(';', start);
      if (semi == std::string::npos) semi = params.size();
      const std::string p = params.substr(start, semi - start);
      const int v = p.empty() ? 0 : std::atoi(p.c_str());
      if (v == 0 || v == 49) bg = 0;
      if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
      if (v == 38 || v == 48) break;  // a colour by number: not used here
      start = semi + 1;
    }
    i = m;
  }
  return bg;
}

// A file that asks for iCE colours (ESC[?33h) shows bit 7 as a bright
// background in the pane, steadily; Alt+I (Meta-i) makes it blink again.
TEST(TermTmux, IceColoursShowBrightBackgroundsInThePane) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/ice";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/ice.ans") << "\x1b[?33h\x1b[5;44;33mBRIGHT\x1b[0m\r\n";
  test::EditorPane pane("zeb-term-ice", 80, 25, "ice.ans", dir);
  std::string got = pane.wait_for_text("ice.ans");
  ASSERT_NE(got.find("ice.ans"), std::string::npos) << got;
  // Steady for longer than two blink phases, on a bright blue background.
  bool hidden = !test::holds_for([&] { return test::capture_row(pane.capture(), 1).rfind("BRIGHT", 0) == 0; }, 800);
  EXPECT_FALSE(hidden);
  const std::string styled = pane.capture_colours();
  EXPECT_EQ(background_at(styled, "BRIGHT"), 104) << styled;
  // Alt+I: blinking again, on the dark blue.
  pane.tmux("send-keys -t t M-i");
  bool shown = false;
  test::wait_until([&] {
    const std::string line = test::capture_row(pane.capture(), 1);
    if (line.rfind("BRIGHT", 0) == 0) shown = true;
    if (line.substr(0, 6).find_first_not_of(' ') == std::string::npos) hidden = true;
    return shown && hidden;
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
}

// The title names the file as the status line does: a UTF-8 name is shown
// as its characters, not byte by byte as code page 437.
TEST(TermTmux, TitleShowsUtf8FileName) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/title";
  std::filesystem::create_directories(dir);
  test::EditorPane pane("zeb-term-title", 80, 25, "'gr\xc3\xbcn.ans'", dir, "LANG=C.UTF-8");
  std::string got = pane.wait_for_text("[Nrm]");
  ASSERT_NE(got.find("[Nrm]"), std::string::npos) << got;
  EXPECT_EQ(pane.wait_for_format("#{pane_title}", "ZEB - gr\xc3\xbcn.ans"), "ZEB - gr\xc3\xbcn.ans");
}

class TermTmuxSignal : public testing::TestWithParam<int> {};

TEST_P(TermTmuxSignal, TerminalModesRestored) {
  REQUIRE_TMUX();
  test::EditorPane pane("zeb-term-test", 80, 25);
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

// Every signal whose default action ends the process.
INSTANTIATE_TEST_SUITE_P(Signals, TermTmuxSignal,
                         testing::Values(SIGTERM, SIGSEGV, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGBUS, SIGFPE,
                                         SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPWR, SIGPIPE, SIGXCPU,
                                         SIGXFSZ, SIGILL, SIGTRAP, SIGSYS, SIGPROF, SIGIO, SIGSTKFLT),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace

namespace {

// Characters of a captured row (code points), from col for n cells.
std::u32string row_chars(const std::string& capture, int row) {
  std::size_t start = 0;
  for (int r = 0; r < row && start != std::string::npos; ++r) {
    start = capture.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  std::u32string out;
  if (start == std::string::npos) return out;
  for (std::size_t i = start; i < capture.size() && capture[i] != '\n';) {
    auto b = static_cast<unsigned char>(capture[i]);
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t u = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < capture.size(); ++k)
      u = u << 6 | (static_cast<unsigned char>(capture[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += u;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

int drawn_cells(const std::u32string& row, int from, int to) {
  int n = 0;
  for (int c = from; c <= to && c < static_cast<int>(row.size()); ++c)
    if (row[static_cast<std::size_t>(c)] != U' ') ++n;
  return n;
}

// The gap between a terminal's key repeats.
constexpr int kRepeatMs = 30;

// tmux reports no key releases, so keyboard pointer mode runs on the
// approximation: arrows held while repeated, Ctrl+arrow drags with the left
// button, Space clicks it.
TEST(TermTmux, KeyboardPointerModeWithoutKeyReleases) {
  REQUIRE_TMUX();
  test::EditorPane pane("zeb-term-test", 80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  ASSERT_TRUE(pane.feed("\x1b[<35;11;11M"));  // the mouse to cell (10, 10)
  ASSERT_TRUE(pane.feed("\t"));
  for (int i = 0; i < 15; ++i) {  // Ctrl+Right as the terminal repeats it
    pane.send_bytes("\x1b[1;5C");
    test::input_gap(kRepeatMs);
  }
  got = pane.wait_for([](const std::string& s) { return drawn_cells(row_chars(s, 10), 10, 40) >= 4; }, 15000);
  EXPECT_GE(drawn_cells(row_chars(got, 10), 10, 40), 4) << "the drag draws a line\n" << got;
  // No releases come: each key is let go when its hold time runs out after
  // its last repeat, and only then does the next step begin.
  test::input_gap(2 * pc::BUTTON_REPEAT_HOLD_MS);  // the button comes up
  // Down as the terminal repeats it, until the pointer (the status line
  // shows its row) is a few rows below the line: how far each repeat moves
  // it depends on how often the editor gets to poll.
  auto pointer_row = [&] {
    const std::string top = test::capture_row(pane.capture(), 0);
    const std::size_t comma = top.find(',', top.find("]  "));
    return comma == std::string::npos ? -1 : std::atoi(top.c_str() + comma + 1);
  };
  EXPECT_TRUE(test::wait_until([&] {
    pane.send_bytes("\x1b[B");
    return pointer_row() >= 14;
  }, 15000, kRepeatMs)) << "the arrow moves the pointer down";
  ASSERT_TRUE(pane.wait_read());
  test::input_gap(2 * pc::MOVE_REPEAT_HOLD_MS);
  auto below = [](const std::string& s) {
    int n = 0;
    for (int r = 11; r <= 22; ++r) n += drawn_cells(row_chars(s, r), 0, 78);
    return n;
  };
  ASSERT_TRUE(pane.feed(" "));
  // The pointer shows the cell under it: the click's pixel shows at once,
  // and the button comes up when the click's hold time is over.
  pane.wait_for([&](const std::string& s) { return below(s) == 1; }, 15000);
  test::input_gap(2 * pc::CLICK_HOLD_MS);
  // Out of the mode again, and the mouse away to the top right: what is
  // left below the line is the click's pixel.
  ASSERT_TRUE(pane.feed("\t"));
  pane.send_bytes("\x1b[<35;70;5M");
  got = pane.wait_for([&](const std::string& s) { return below(s) == 1; }, 15000);
  EXPECT_EQ(below(got), 1) << "Space clicks the left button\n" << got;

}

}  // namespace

namespace {

// tmux offers neither the kitty keyboard protocol nor sixels, but it hands
// the program whatever bytes are sent to the pane: the answers of a terminal
// that has them can be played in, and the program's output read back.
TEST(TermTmux, KittyKeyEventsDriveKeyboardPointerMode) {
  REQUIRE_TMUX();
  test::EditorPane pane("zeb-term-test", 80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  std::string out_path = test::temp_dir() + "/out.bin";
  pane.tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + out_path));
  pane.send_bytes("\x1b[?0u");         // the kitty protocol is offered
  ASSERT_TRUE(pane.feed("\x1b[<35;11;11M"));  // the mouse to cell (10, 10)
  ASSERT_TRUE(pane.feed("\t"));  // keyboard pointer mode on: the key flags are pushed
  ASSERT_TRUE(pane.feed("\x1b[57442;5u"));  // Ctrl down
  ASSERT_TRUE(pane.feed("\x1b[1;5:1C"));  // Right down
  test::input_gap(300);  // held this long
  ASSERT_TRUE(pane.feed("\x1b[1;5:3C"));  // Right up
  ASSERT_TRUE(pane.feed("\x1b[57442;1:3u"));  // Ctrl up
  // The screen has caught up with the keys once the editor's output goes
  // quiet (a slow run draws the last steps a frame or more later).
  test::wait_until([&] {
    const std::size_t n = test::read_text(out_path).size();
    return test::holds_for([&] { return test::read_text(out_path).size() == n; }, 200);
  }, 15000, 1);
  got = pane.wait_for([](const std::string& s) { return drawn_cells(row_chars(s, 10), 10, 40) >= 4; }, 15000);
  EXPECT_GE(drawn_cells(row_chars(got, 10), 10, 40), 4) << "Ctrl and Right held draw a line\n" << got;
  int line = drawn_cells(row_chars(got, 10), 10, 78);
  // With both keys up, nothing moves or draws any more.
  EXPECT_TRUE(test::holds_for([&] { return drawn_cells(row_chars(pane.capture(), 10), 10, 78) == line; }, 300));
  ASSERT_TRUE(pane.feed("\x1b[9u"));  // Tab down and up: the mode ends, the flags go
  pane.send_bytes("\x1b[9;1:3u");
  std::string out;
  std::size_t push = std::string::npos;
  EXPECT_TRUE(test::wait_until([&] {
    out = test::read_text(out_path);
    push = out.find("\x1b[>11u");
    return push != std::string::npos && out.find("\x1b[<u", push) != std::string::npos;
  })) << "the key flags pushed, then popped";
}

TEST(TermTmux, VgaViewAsSixelsWhereOffered) {
  REQUIRE_TMUX();
  pc::term::Sixel sixel;
  if (!sixel.available()) GTEST_SKIP() << "libsixel is not installed (scripts/install-deps.sh installs it)";
  test::EditorPane pane("zeb-term-test", 80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("VGA View") != std::string::npos; });
  std::size_t at = got.find("VGA View");
  ASSERT_NE(at, std::string::npos) << got;
  std::string out_path = test::temp_dir() + "/out.bin";
  pane.tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + out_path));
  pane.send_bytes("\x1b[?62;4;22c");  // device attributes with sixel graphics
  std::string col = std::to_string(at + 2);
  ASSERT_TRUE(pane.feed("\x1b[<0;" + col + ";1M"));
  pane.send_bytes("\x1b[<0;" + col + ";1m");
  std::string out;
  test::wait_until([&] { return (out = test::read_text(out_path)).find("\x1b\\") != std::string::npos; }, 15000, 50);
  std::size_t dcs = out.find("\x1bP");
  ASSERT_NE(dcs, std::string::npos) << "a sixel image was sent";
  EXPECT_NE(out.find('q', dcs), std::string::npos);
  EXPECT_NE(out.find("\x1b\\", dcs), std::string::npos);
  pane.send_bytes("x");  // a key ends the view
  got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  EXPECT_NE(got.find("untitled.ans"), std::string::npos) << got;
}

}  // namespace

namespace {

// Where the terminal offers pixel positions (mode 1016) and says its cell
// size, the pointer lands on the pixel under the mouse, not the cell's centre.
TEST(TermTmux, PixelMouseReportsWhereOffered) {
  REQUIRE_TMUX();
  ASSERT_EQ(test::play("poll 200\n"
                       "to 297 193\npoll 60\nbuttons 1\npoll 60\nbuttons 0\npoll 100\n"
                       "to 501 57\npoll 100\n"),
            test::Ended::script);
  std::string want = expected_screen();
  test::EditorPane pane("zeb-term-test", 80, 25);
  std::string got = pane.wait_for([](const std::string& s) { return s.find("untitled.ans") != std::string::npos; });
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  std::string out_path = test::temp_dir() + "/out.bin";
  pane.tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + out_path));
  pane.send_bytes("\x1b[?1016;2$y\x1b[6;32;16t");  // offered, and cells of 16 x 32 pixels
  EXPECT_TRUE(test::wait_until([&] { return test::read_text(out_path).find("\x1b[?1016h") != std::string::npos; }));
  // Pixel (594, 386) of the terminal is (297, 193) of the screen.
  ASSERT_TRUE(pane.feed("\x1b[<35;595;387M"));
  ASSERT_TRUE(pane.feed("\x1b[<0;595;387M"));
  ASSERT_TRUE(pane.feed("\x1b[<0;595;387m"));
  pane.send_bytes("\x1b[<35;1003;115M");
  got = pane.wait_for([&](const std::string& s) { return trim_lines(s) == want; });
  EXPECT_EQ(trim_lines(got), want);
}

}  // namespace

// Typed at start in a pane, XY goes with Ctrl+Z, as in a scripted run: a
// run of typing is an undo step of its own, and 1Ah reaches the editor as
// Ctrl+Z.
TEST(TermTmux, CtrlZUndoesTypedText) {
  REQUIRE_TMUX();
  test::EditorPane pane("zeb-term-undo", 80, 25);
  ASSERT_NE(pane.wait_for_text("untitled.ans").find("untitled.ans"), std::string::npos);
  pane.send_bytes("XY");
  auto typed = [](const std::string& s) { return test::capture_row(s, 1).find("XY") != std::string::npos; };
  ASSERT_TRUE(typed(pane.wait_for(typed))) << pane.capture();
  pane.send_bytes("\x1a");
  EXPECT_FALSE(typed(pane.wait_for([&](const std::string& s) { return !typed(s); }))) << pane.capture();
}
