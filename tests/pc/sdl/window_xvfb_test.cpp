// The window front end on a private X server, driven by real X input
// (xdotool): key words, the key-down table, the mouse, the pixels shown,
// resizing, the title and the close request. Skipped without Xvfb.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "pc/clock.h"
#include "pc/display.h"
#include "pc/frontend_registry.h"
#include "pc/machine.h"
#include "pc/sdl/render.h"
#include "pc/sdl/window.h"
#include "pc/sdl/x_frames.h"  // tests/pc/sdl
#include "pc/sdl/x_image.h"
#include "pc/sdl/xvfb.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

// The window opens at 1280 x 800 on the 1920 x 1080 server: the screen at
// scale 2 from its top left corner.
const pc::sdl::Layout kOpened{2, 0, 0};

class WindowX : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << "no X server for the window: " << why;
    pc::reset();
    pc::FrontEndFactory f = pc::find_front_end("window");
    ASSERT_NE(f, nullptr);
    std::string error;
    owner_ = f(error);
    ASSERT_NE(owner_, nullptr) << error;
    fe_ = static_cast<pc::sdl::WindowFrontEnd*>(owner_.get());
    pc::set_front_end(fe_);
    fe_->present_now(pc::machine);
    wid_ = xtest::find_window("ZEB 4.0");
    ASSERT_FALSE(wid_.empty());
    xtest::xdotool("windowfocus --sync " + wid_);
    frames_ = std::make_unique<xtest::WindowFrames>(wid_);
    pump_all();  // the window's start-up events (mapped, exposed, focused)
  }
  void TearDown() override {
    frames_.reset();
    pc::set_front_end(nullptr);
    owner_.reset();
  }
  // Pumps events until pred holds or 15 s have passed (the suite may run in
  // parallel under the sanitisers), one pump per input query as the program
  // makes them.
  template <typename Pred>
  bool pump_until(Pred pred) {
    return test::wait_until(
        [&] {
          ++pc::machine.queries;
          fe_->pump(pc::machine);
          return pred();
        },
        15000, 2);
  }
  // Pumps once everything the server has sent the window so far: after it,
  // no input given before the call is still to come.
  void pump_all() {
    frames_->round_trip();
    ++pc::machine.queries;
    fe_->pump(pc::machine);
  }
  // Frames shown so far, as the server saw them (0 where it cannot count
  // them: see counting()).
  std::uint64_t shown() { return frames_->frames(); }
  bool counting() const { return frames_ && frames_->ok(); }
  xtest::Xvfb x_;
  std::unique_ptr<xtest::WindowFrames> frames_;
  std::unique_ptr<pc::FrontEnd> owner_;
  pc::sdl::WindowFrontEnd* fe_ = nullptr;
  std::string wid_;
};

TEST_F(WindowX, RealKeysGiveBiosKeyWords) {
  struct Case {
    const char* keys;
    std::uint16_t word;
  } cases[] = {
      {"a", 0x1E61},         {"shift+a", 0x1E41},     {"ctrl+a", 0x1E01},   {"alt+a", 0x1E00},
      {"shift+1", 0x0221},   {"bracketleft", 0x1A5B}, {"Return", 0x1C0D},   {"Escape", 0x011B},
      {"BackSpace", 0x0E08}, {"space", 0x3920},       {"F1", 0x3B00},       {"shift+F1", 0x5400},
      {"ctrl+F2", 0x5F00},   {"alt+F3", 0x6A00},      {"F11", 0x8500},      {"F12", 0x8600},
      {"shift+F12", 0x8800}, {"Up", 0x4800},          {"shift+Down", 0x5000}, {"ctrl+Left", 0x7300},
      {"Home", 0x4700},      {"End", 0x4F00},         {"Prior", 0x4900},    {"Next", 0x5100},
      {"Insert", 0x5200},    {"Delete", 0x5300},      {"KP_Enter", 0x1C0D}, {"KP_Divide", 0x352F},
      {"alt+x", 0x2D00},     {"Tab", 0x0F09},         {"ctrl+Right", 0x7400},
  };
  std::string keys;
  std::vector<std::uint16_t> want;
  for (const Case& c : cases) {
    keys += std::string(" ") + c.keys;
    want.push_back(c.word);
  }
  xtest::xdotool("key --delay 5" + keys);
  std::vector<std::uint16_t> got;
  pump_until([&] {
    for (std::uint16_t w : test::take_key_words()) got.push_back(w);
    return got.size() >= want.size();
  });
  pump_all();  // a word too many would be here now
  for (std::uint16_t w : test::take_key_words()) got.push_back(w);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << cases[i].keys << std::hex << ": got " << got[i];
}

TEST_F(WindowX, HeldKeyRepeatsItsWord) {
  xtest::xdotool("keydown b");
  std::vector<std::uint16_t> got;
  pump_until([&] {  // held past the server's repeat delay
    for (std::uint16_t w : test::take_key_words()) got.push_back(w);
    return got.size() >= 3;
  });
  xtest::xdotool("keyup b");
  pump_all();
  for (std::uint16_t w : test::take_key_words()) got.push_back(w);
  ASSERT_GE(got.size(), 3u) << "the X server did not repeat the key";
  for (std::uint16_t w : got) EXPECT_EQ(w, 0x3062);
}

std::vector<std::uint8_t> g_bytes;
void record(std::uint8_t b) { g_bytes.push_back(b); }

TEST_F(WindowX, KeyDownTableSeesBothBlocksAndBothModifiers) {
  g_bytes.clear();
  pc::set_keyboard_handler(record);
  xtest::xdotool("key --delay 5 Up KP_Up Right KP_Right Control_L Alt_L Tab");
  const std::vector<std::uint8_t> want = {0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8, 0xE0, 0x4D,
                                          0xE0, 0xCD, 0x4D, 0xCD, 0x1D, 0x9D, 0x38, 0xB8,
                                          0x0F, 0x8F};
  pump_until([&] { return g_bytes.size() >= want.size(); });
  EXPECT_EQ(g_bytes, want);
  // xdotool holds the left Ctrl (or Alt) around a right-hand one; the right
  // key itself must come with the E0h prefix.
  for (const char* key : {"Control_R", "Alt_R"}) {
    g_bytes.clear();
    xtest::xdotool(std::string("key ") + key);
    const std::uint8_t make = key[0] == 'C' ? 0x1D : 0x38;
    const std::vector<std::uint8_t> press = {0xE0, make}, release = {0xE0, static_cast<std::uint8_t>(make | 0x80)};
    auto has = [&](const std::vector<std::uint8_t>& seq) {
      return std::search(g_bytes.begin(), g_bytes.end(), seq.begin(), seq.end()) != g_bytes.end();
    };
    EXPECT_TRUE(pump_until([&] { return has(press) && has(release); })) << key;
  }
  pc::set_keyboard_handler(nullptr);
  EXPECT_EQ(pc::machine.key_count, 0);
}

TEST_F(WindowX, MouseIsAbsoluteInScreenPixelsWithThreeButtons) {
  const pc::sdl::Layout l = kOpened;
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {300, 200}, {639, 399}, {123, 45}};
  for (const Case& c : cases) {
    const int wx = l.x + c.x * l.scale + l.scale - 1, wy = l.y + c.y * l.scale + l.scale - 1;
    xtest::xdotool("mousemove --window " + wid_ + " " + std::to_string(wx) + " " + std::to_string(wy));
    ASSERT_TRUE(pump_until([&] {
      return pc::machine.absolute_pending && pc::machine.absolute_x == c.x && pc::machine.absolute_y == c.y;
    })) << c.x << "," << c.y << " arrived as " << pc::machine.absolute_x << "," << pc::machine.absolute_y;
    // The editor reads the distance from its own pointer.
    int dx = 0, dy = 0;
    std::uint16_t b = 0;
    pc::set_front_end(nullptr);  // read without waiting for input
    pc::mouse_read(100, 50, dx, dy, b);
    pc::set_front_end(fe_);
    EXPECT_EQ(dx, c.x - 100);
    EXPECT_EQ(dy, c.y - 50);
  }
  struct Step {
    const char* action;
    std::uint16_t buttons;
  } steps[] = {{"mousedown 1", 1}, {"mousedown 3", 3}, {"mouseup 1", 2},
               {"mousedown 2", 6}, {"mouseup 3", 4},   {"mouseup 2", 0}};
  for (const Step& s : steps) {
    xtest::xdotool(s.action);
    EXPECT_TRUE(pump_until([&] { return pc::machine.mouse_buttons == s.buttons; }))
        << s.action << " gave " << pc::machine.mouse_buttons;
  }
}

// A click where the mouse already stood leaves the pointer where the program
// put it (Paste moves it to the top left cell and previews the block there);
// a click after a move takes the mouse's place.
TEST_F(WindowX, ClickWithoutMoveKeepsThePointerWhereTheProgramPutIt) {
  const pc::sdl::Layout l = kOpened;
  auto move_to = [&](int x, int y) {
    xtest::xdotool("mousemove --window " + wid_ + " " + std::to_string(l.x + x * l.scale) + " " +
                   std::to_string(l.y + y * l.scale));
    ASSERT_TRUE(pump_until([&] { return pc::machine.absolute_pending && pc::machine.absolute_x == x; }));
  };
  auto read = [](int cur_x, int cur_y, int& dx, int& dy) {
    std::uint16_t b = 0;
    pc::set_front_end(nullptr);  // read without waiting for input
    pc::mouse_read(cur_x, cur_y, dx, dy, b);
    return b;
  };
  int dx = 0, dy = 0;
  move_to(300, 200);
  read(300, 200, dx, dy);
  pc::set_front_end(fe_);
  xtest::xdotool("mousedown 1");
  ASSERT_TRUE(pump_until([] { return pc::machine.mouse_buttons == 1; }));
  EXPECT_EQ(read(0, 16, dx, dy), 1);  // the program's pointer is on 0,16
  pc::set_front_end(fe_);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  xtest::xdotool("mouseup 1");
  ASSERT_TRUE(pump_until([] { return pc::machine.mouse_buttons == 0; }));
  move_to(310, 200);
  EXPECT_EQ(read(0, 16, dx, dy), 0);
  pc::set_front_end(fe_);
  EXPECT_EQ(dx, 310);
  EXPECT_EQ(dy, 184);
}

// How many of the pixels of the window (w x h, as the X server holds them)
// differ from the pure rendering of the screen, scaled and letterboxed as l
// says, in whichever blink phase the last frame was shown; report: say
// where. All pixels must match that one rendering. -1: no image.
int window_mismatches(const std::string& wid, int w, int h, pc::sdl::Layout l, bool report = false) {
  const xtest::WindowImage img = xtest::window_image(wid, w, h);
  if (img.pixels.empty()) {
    if (report) ADD_FAILURE() << "no " << w << " x " << h << " image of the window";
    return -1;
  }
  std::vector<std::uint32_t> want(640 * 400);
  auto mismatches = [&](bool say) {
    int bad = 0;
    for (int y = 0; y < h; y += 1)
      for (int x = 0; x < w; x += 1) {
        const int sx = (x - l.x) / l.scale, sy = (y - l.y) / l.scale;
        const bool inside = x >= l.x && y >= l.y && sx < 640 && sy < 400;
        const std::uint32_t e = inside ? want[sy * 640 + sx] : 0;
        if (img.at(x, y) != e && ++bad <= 3 && say)
          ADD_FAILURE() << "window pixel " << x << "," << y << std::hex << " is " << img.at(x, y)
                        << ", expected " << e;
      }
    return bad;
  };
  int best = -1;
  pc::BlinkPhase best_phase;
  for (bool text_on : {true, false})
    for (bool cursor_on : {true, false}) {
      const pc::BlinkPhase ph{text_on, cursor_on};
      pc::sdl::render_screen(pc::machine, ph, want.data());
      const int bad = mismatches(false);
      if (best < 0 || bad < best) {
        best = bad;
        best_phase = ph;
      }
    }
  if (best == 0 || !report) return best;
  pc::sdl::render_screen(pc::machine, best_phase, want.data());
  return mismatches(true);
}

void expect_window_matches(const std::string& wid, int w, int h, pc::sdl::Layout l = kOpened) {
  EXPECT_EQ(window_mismatches(wid, w, h, l, true), 0) << "in the closest blink phase";
}

TEST_F(WindowX, ShowsTheScreenScaledAndLetterboxed) {
  for (int i = 0; i < 2000; ++i) {
    pc::machine.text[2 * i] = static_cast<std::uint8_t>(i);
    pc::machine.text[2 * i + 1] = static_cast<std::uint8_t>(i * 37);
  }
  pc::machine.cursor_col = 40;
  pc::machine.cursor_row = 12;
  fe_->present_now(pc::machine);
  expect_window_matches(wid_, 1280, 800);
  // A changed cell shows at the next frame when the program waits; nothing
  // else is redrawn wrongly. Work that draws as it goes is shown only once it
  // has lasted a while.
  pc::machine.text[0] = 'Z';
  pc::machine.text[1] = 0x1E;
  const std::uint64_t frames = shown();
  fe_->refresh(pc::machine);
  if (counting()) {
    EXPECT_EQ(shown(), frames);
  }
  fe_->idle(pc::machine, pc::now_ms() + 40);
  if (counting()) {
    EXPECT_GE(shown(), frames + 1);
  }
  expect_window_matches(wid_, 1280, 800);
  // Resized: the same picture at the largest integer scale, centred.
  xtest::xdotool("windowsize " + wid_ + " 1500 900");
  const pc::sdl::Layout resized{2, 110, 50};
  EXPECT_TRUE(pump_until([&] {
    fe_->present_now(pc::machine);
    return window_mismatches(wid_, 1500, 900, resized) == 0;
  }));
  expect_window_matches(wid_, 1500, 900, resized);
}

// Nothing changes (no blinking cell, the cursor parked): no frame while the
// program waits. One changed cell gives one frame, and a change made from
// inside drawing work (refresh) is not presented at once.
TEST_F(WindowX, PresentsOnlyWhenSomethingChanged) {
  if (!counting()) GTEST_SKIP() << "the X server cannot count frames (no DAMAGE extension or libxdamage)";
  for (int i = 0; i < 2000; ++i) {
    pc::machine.text[2 * i] = 'x';
    pc::machine.text[2 * i + 1] = 0x17;
  }
  pc::machine.cursor_row = 25;
  fe_->present_now(pc::machine);
  const std::uint64_t frames = shown();
  const std::int64_t quiet_until = pc::now_ms() + 400;
  while (pc::now_ms() < quiet_until) {
    fe_->idle(pc::machine, quiet_until);
    ++pc::machine.queries;
    fe_->pump(pc::machine);
  }
  EXPECT_EQ(shown(), frames);
  pc::machine.text[2 * 500] = 'y';
  fe_->refresh(pc::machine);
  EXPECT_EQ(shown(), frames);
  fe_->idle(pc::machine, pc::now_ms() + 200);
  EXPECT_EQ(shown(), frames + 1);
  expect_window_matches(wid_, 1280, 800);
}

// A blinking cell (attribute bit 7) alone gives a frame at each phase change
// of the text blink, about twice a second (on and off each ~0.23 s).
TEST_F(WindowX, TextBlinksAboutTwiceASecond) {
  if (!counting()) GTEST_SKIP() << "the X server cannot count frames (no DAMAGE extension or libxdamage)";
  for (int i = 0; i < 2000; ++i) {
    pc::machine.text[2 * i] = 'x';
    pc::machine.text[2 * i + 1] = 0x17;
  }
  pc::machine.text[2 * 300 + 1] = 0x9E;
  pc::machine.cursor_row = 25;
  fe_->present_now(pc::machine);
  const std::uint64_t frames = shown();
  const std::int64_t until = pc::now_ms() + 2000;
  while (pc::now_ms() < until) {
    fe_->idle(pc::machine, until);
    ++pc::machine.queries;
    fe_->pump(pc::machine);
  }
  const std::uint64_t blinks = shown() - frames;
  EXPECT_GE(blinks, 6u);   // 2 s / 0.228 s = 8.8
  EXPECT_LE(blinks, 10u);
}

// Blinking disabled (iCE colours): the window shows bit 7 as a bright
// background at once, without any other change, and nothing blinks after.
TEST_F(WindowX, BlinkingDisabledShowsBrightBackgroundsSteadily) {
  for (int i = 0; i < 2000; ++i) {
    pc::machine.text[2 * i] = ' ';
    pc::machine.text[2 * i + 1] = 0x17;
  }
  pc::machine.text[2 * 300] = 'x';
  pc::machine.text[2 * 300 + 1] = 0xCE;  // yellow on red, blinking; or on light red
  pc::machine.cursor_row = 25;
  fe_->present_now(pc::machine);
  const pc::sdl::Layout l = kOpened;
  // Cell 300 is column 60 of row 3; its top left pixel is background.
  const int wx = l.x + 60 * 8 * l.scale, wy = l.y + 3 * 16 * l.scale;
  EXPECT_EQ(xtest::window_image(wid_, 1280, 800).at(wx, wy), 0xAA0000u);
  pc::bios_set_blink(false);
  const std::uint64_t frames = shown();
  fe_->idle(pc::machine, pc::now_ms() + 200);
  if (counting()) {
    EXPECT_EQ(shown(), frames + 1);
  }
  EXPECT_EQ(xtest::window_image(wid_, 1280, 800).at(wx, wy), 0xFF5555u);
  expect_window_matches(wid_, 1280, 800);
  const std::int64_t until = pc::now_ms() + 700;
  while (pc::now_ms() < until) {
    fe_->idle(pc::machine, until);
    ++pc::machine.queries;
    fe_->pump(pc::machine);
  }
  if (counting()) {
    EXPECT_EQ(shown(), frames + 1);  // three blink phases passed unseen
  }
}

TEST_F(WindowX, ShowsModeThirteenThroughTheCurrentPalette) {
  pc::bios_set_mode(0x13);
  for (int i = 0; i < pc::GFX_BYTES; ++i) pc::machine.framebuffer[i] = static_cast<std::uint8_t>(i / 320 + i % 320);
  for (int k = 0; k < 256; ++k)
    pc::dac_set(k, static_cast<std::uint8_t>(k % 64), static_cast<std::uint8_t>(k / 4), static_cast<std::uint8_t>((k * 5) % 64));
  fe_->present_now(pc::machine);
  expect_window_matches(wid_, 1280, 800);
  pc::dac_set(7, 63, 0, 63);  // a palette change alone shows
  fe_->present_now(pc::machine);
  expect_window_matches(wid_, 1280, 800);
  pc::bios_set_mode(0x03);
  fe_->present_now(pc::machine);
  expect_window_matches(wid_, 1280, 800);
}

// While a child (the shell) has the terminal nothing is pumped or shown, so
// the window must show the screen as it was left for the child, not the
// last frame (an open menu) before it.
TEST_F(WindowX, SuspendShowsTheScreenAsItIsNow) {
  for (int i = 0; i < 2000; ++i) {
    pc::machine.text[2 * i] = 0xDB;
    pc::machine.text[2 * i + 1] = 0x2F;
  }
  fe_->present_now(pc::machine);
  pc::bios_set_mode(0x03);  // clears the screen
  pc::machine.text[0] = 'S';
  pc::machine.text[1] = 0x07;
  fe_->suspend(pc::machine);
  expect_window_matches(wid_, 1280, 800);
  fe_->resume(pc::machine);
}

TEST_F(WindowX, TitleAndCloseRequest) {
  fe_->set_title("picture.ans");
  EXPECT_TRUE(pump_until([&] { return xtest::xdotool("getwindowname " + wid_) == "ZEB 4.0 - picture.ans"; }));
  // A UTF-8 name shows its characters, as on the status line.
  fe_->set_title("gr\xc3\xbcn.ans");
  EXPECT_TRUE(pump_until([&] { return xtest::xdotool("getwindowname " + wid_) == "ZEB 4.0 - gr\xc3\xbcn.ans"; }));
  EXPECT_FALSE(pc::take_close_request());
  ASSERT_TRUE(xtest::close_window(wid_));  // as the window manager asks
  EXPECT_TRUE(pump_until([] { return pc::machine.close_requested; }));
  EXPECT_TRUE(pc::take_close_request());
  EXPECT_FALSE(pc::take_close_request());
}

// Without a display, or with one that cannot be reached, --console=window
// fails at once with one line and status 2.
TEST(WindowStart, FailsClearlyWithoutADisplay) {
  struct Case {
    const char* env;
    const char* says;
  } cases[] = {{"env -u DISPLAY -u WAYLAND_DISPLAY", "no display"},
               {"env -u WAYLAND_DISPLAY DISPLAY=:4999", "cannot open a window on DISPLAY=:4999"}};
  for (const Case& c : cases) {
    const std::string cmd = std::string(c.env) + " ASAN_OPTIONS=detect_leaks=0 " + ZEB_BINARY +
                            " --console=window 2>&1 </dev/null";
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    const int status = pclose(f);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.env << ": status " << status;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

}  // namespace
#endif
