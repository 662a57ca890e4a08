// The whole editor in the window on a private X server, driven by real X
// input from another thread while it runs on the test's own.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pc/end_request.h"
#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/idle.h"
#include "support/run.h"
#include "support/wait.h"

namespace xtest {

// Waits up to 15 s for the editor (on the main thread) to get somewhere. It
// reads the editor's memory while the editor runs: only to pace the input,
// never for a result. Generous, since the whole suite may run in parallel
// under the sanitisers; a passing run returns as soon as pred holds.
inline bool eventually(const std::function<bool()>& pred) { return test::wait_until(pred, 15000, 10); }

// Waits until the editor has taken all the X input sent so far and shown
// what it did: xdotool ends only once the server has passed its input on,
// and then the editor's thread sleeps in its wait for input without waking.
inline bool input_taken() { return test::wait_main_thread_idle(); }

// Window coordinates of screen pixel (x, y) at the start-up size (1280 x 800
// at scale 2 on the 1920 x 1080 server).
inline std::string at(int x, int y) { return std::to_string(2 * x) + " " + std::to_string(2 * y); }

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << "no X server for the window: " << why;
  }
  // Runs the editor in the window while drive(window id) gives it input on
  // another thread. If the run is still going once drive returns, it is
  // ended as by SIGTERM (status 143), which leaves the screen as it was.
  int run(const std::function<void(const std::string&)>& drive,
          const std::vector<std::string>& args = {"--console=window"}) {
    done_ = false;
    std::thread driver([&] {
      const std::string wid = find_window("ZEB 4.0");
      if (!wid.empty()) {
        xdotool("windowfocus --sync " + wid);
        input_taken();  // started, and waiting for input
        drive(wid);
      }
      int looks = 0;
      test::wait_until(
          [&] {
            if (!done_ && looks++ % 20 == 0) {
              pc::request_end(SIGTERM);
              xdotool("key shift");  // an event, so that the wait ends
            }
            return done_.load();
          },
          5000, 25);
    });
    const int status = test::run(args);
    done_ = true;
    driver.join();
    return status;
  }
  // Whether the run has ended (for drive, which may end it itself).
  bool ended() const { return done_; }
  Xvfb x_;
  std::atomic<bool> done_{false};
};

}  // namespace xtest
