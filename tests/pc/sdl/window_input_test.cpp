// The whole editor in the window, driven by real X input: quick clicks whose
// press and release come in one batch of events still take, and the wheel
// moves the view. Skipped without Xvfb.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "core/canvas.h"
#include "pc/end_request.h"
#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "platform/mouse.h"
#include "support/run.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to 15 s for the editor (on the main thread) to get somewhere;
// only to pace the input, never for a result.
bool eventually(const std::function<bool()>& pred) {
  for (int i = 0; i < 1500; ++i) {
    if (pred()) return true;
    sleep_ms(10);
  }
  return false;
}

// Window coordinates of screen pixel (x, y) at scale 2.
std::string at(int x, int y) { return std::to_string(2 * x) + " " + std::to_string(2 * y); }

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << "no X server for the window: " << why;
  }
  // Runs the editor while drive(window id) gives it input on another
  // thread; then ends it as SIGTERM does.
  int run(const std::function<void(const std::string&)>& drive) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      const std::string wid = xtest::find_window("ZEB 4.0");
      if (!wid.empty()) {
        xtest::xdotool("windowfocus " + wid);
        sleep_ms(200);
        drive(wid);
      }
      for (int i = 0; i < 200 && !done; ++i) {
        if (i % 20 == 0) {
          pc::request_end(SIGTERM);
          xtest::xdotool("key shift");
        }
        sleep_ms(25);
      }
    });
    const int status = test::run({"--console=window"});
    done = true;
    driver.join();
    return status;
  }
  xtest::Xvfb x_;
};

// One xdotool command moves onto the colour and clicks: the motion, press
// and release reach the window together. Every colour takes, each time
// coming from the edit area.
TEST_F(WindowInput, QuickClicksOnTheColourRowAllTake) {
  static int took;
  took = 0;
  const int status = run([](const std::string& wid) {
    const int order[16] = {9, 2, 14, 5, 12, 1, 7, 10, 3, 15, 6, 11, 4, 13, 8, 0};
    for (int k = 0; k < 16; ++k) {
      const int c = order[k];
      xtest::xdotool("mousemove --window " + wid + " " + at(240 + 8 * k, 160));
      eventually([] { return pointer.row == 10; });
      xtest::xdotool("mousemove --window " + wid + " " + at(c * 40 + 20, 24 * 16 + 8) + " mousedown 1 mouseup 1");
      if (eventually([c] { return (canvas.current_attr & 0x0F) == c; })) ++took;
    }
  });
  EXPECT_EQ(status, 143);
  EXPECT_EQ(took, 16);
}

// The wheel moves the view 3 rows a step: towards the user down the
// picture, away up it.
TEST_F(WindowInput, WheelMovesTheView) {
  static int after_down, after_up;
  after_down = after_up = -1;
  const int status = run([](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + at(300, 200));
    eventually([] { return pointer.row == 12; });
    xtest::xdotool("click 5 click 5 click 5");
    eventually([] { return canvas.view_top == 9; });
    after_down = canvas.view_top;
    xtest::xdotool("click 4");
    eventually([] { return canvas.view_top == 6; });
    after_up = canvas.view_top;
  });
  EXPECT_EQ(status, 143);
  EXPECT_EQ(after_down, 9);
  EXPECT_EQ(after_up, 6);
}

}  // namespace
#endif
