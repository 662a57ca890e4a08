// Waiting for a condition with a deadline, the one way the tests of a real
// terminal or window wait: never a fixed sleep before looking.
#pragma once
#include <chrono>
#include <thread>

namespace test {

// Polls pred every poll_ms until it holds or ms have passed; returns whether
// it held.
template <typename Pred>
bool wait_until(Pred pred, int ms = 15000, int poll_ms = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

// Absence can only be seen over time: true when pred holds at every look
// for ms, false as soon as it does not.
template <typename Pred>
bool holds_for(Pred pred, int ms, int poll_ms = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (!pred()) return false;
    if (std::chrono::steady_clock::now() >= until) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

// Input timed as a person or a terminal times it (the gaps of a terminal's
// key repeat, a key held for a while): not a wait for anything, so it lives
// apart from the waits above.
inline void input_gap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace test
