// Keys held on a keyboard that reports only presses and their repeats: which
// keys are down at each moment is a function of when the taps came.
#include "pc/repeat_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keytable.h"

namespace {

std::vector<std::string> g_log;

void press(std::uint8_t scan, std::uint16_t, bool) { g_log.push_back("+" + std::to_string(scan)); }
void release(std::uint8_t scan, bool) { g_log.push_back("-" + std::to_string(scan)); }

struct Step {
  std::int64_t at;
  int tap;  // scan tapped then, 0 for none
  bool ctrl;
  // Held afterwards (once the hold times over by `at` have run out).
  bool right, ctrl_key, alt_key;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(RepeatHold, KeysAreHeldWhileTheyRepeat) {
  const int R = pc::SCAN_RIGHT;
  const Case cases[] = {
      {"one tap of an arrow",
       {{0, R, false, true, false, false}, {59, 0, false, true, false, false}, {60, 0, false, false, false, false}}},
      {"an arrow held: a tap, the repeat delay, repeats",
       {{0, R, false, true, false, false},
        {100, 0, false, false, false, false},  // the repeat delay: up again meanwhile
        {500, R, false, true, false, false},
        {530, R, false, true, false, false},
        {649, 0, false, true, false, false},   // 530 + 120 not yet
        {650, 0, false, false, false, false}}},
      {"Ctrl+arrow drags with the left button",
       {{0, R, true, true, true, false},
        {600, R, true, true, true, false},     // the first hold of the button lasts 700
        {699, 0, false, true, true, false},
        {849, 0, false, false, true, false},   // 600 + 250
        {850, 0, false, false, false, false}}},
      {"Space clicks the left button",
       {{0, pc::SCAN_SPACE, false, false, true, false},
        {149, 0, false, false, true, false},
        {150, 0, false, false, false, false}}},
      {"Enter clicks the right button",
       {{0, pc::SCAN_ENTER, false, false, false, true}, {150, 0, false, false, false, false}}},
  };
  for (const Case& c : cases) {
    pc::RepeatHold h({press, release});
    g_log.clear();
    for (const Step& s : c.steps) {
      if (s.tap) h.tap(static_cast<std::uint8_t>(s.tap), s.tap == R, s.ctrl, false, s.at);
      h.release_due(s.at);
      EXPECT_EQ(h.held(pc::SCAN_RIGHT), s.right) << c.what << " at " << s.at;
      EXPECT_EQ(h.held(pc::SCAN_CTRL), s.ctrl_key) << c.what << " at " << s.at;
      EXPECT_EQ(h.held(pc::SCAN_ALT), s.alt_key) << c.what << " at " << s.at;
    }
  }
}

// Other keys go down and up at once; the deadline is the earliest release.
TEST(RepeatHold, OtherKeysAndTheDeadline) {
  pc::RepeatHold h({press, release});
  g_log.clear();
  h.tap(pc::SCAN_TAB, false, false, false, 1000);
  EXPECT_EQ(h.deadline(), 1000);
  h.release_due(1000);
  EXPECT_EQ(g_log, (std::vector<std::string>{"+15", "-15"}));
  EXPECT_EQ(h.deadline(), -1);
  h.tap(pc::SCAN_RIGHT, true, true, false, 2000);
  EXPECT_EQ(h.deadline(), 2000 + pc::MOVE_FIRST_HOLD_MS);
  // A real release from the keyboard takes over: no release of its own.
  h.forget(pc::SCAN_RIGHT);
  h.release_due(5000);
  EXPECT_EQ(g_log, (std::vector<std::string>{"+15", "-15", "+29", "+77", "-29"}));
}

}  // namespace
