// The whole editor in the window on a private X server, driven by real X
// input from another thread while it runs on the test's own.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pc/end_request.h"
#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/run.h"

namespace xtest {

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to 15 s for the editor (on the main thread) to get somewhere. It
// reads the editor's memory while the editor runs: only to pace the input,
// never for a result. Generous, since the whole suite may run in parallel
// under the sanitisers; a passing run returns as soon as pred holds.
inline bool eventually(const std::function<bool()>& pred) {
  for (int i = 0; i < 1500; ++i) {
    if (pred()) return true;
    sleep_ms(10);
  }
  return false;
}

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
    std::atomic<bool> done{false};
    std::thread driver([&] {
      const std::string wid = find_window("ZEB 4.0");
      if (!wid.empty()) {
        xdotool("windowfocus " + wid);
        sleep_ms(200);
        drive(wid);
      }
      for (int i = 0; i < 200 && !done; ++i) {
        if (i % 20 == 0) {
          pc::request_end(SIGTERM);
          xdotool("key shift");  // an event, so that the wait ends
        }
        sleep_ms(25);
      }
    });
    const int status = test::run(args);
    done = true;
    driver.join();
    return status;
  }
  Xvfb x_;
};

}  // namespace xtest
