// Decoded terminal events to the PC's input: what reaches the input queue
// for each run of events, in order.
#include "pc/term/input_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/keytable.h"

using pc::term::Event;
using pc::term::EventType;
using pc::term::InputContext;
using pc::term::InputMap;
using pc::term::KeyAction;

namespace {

// The callbacks below receive no pointer to a test's own state, so they share this log. run()
// clears it first; a test that calls deliver() itself must clear it too, or it sees entries left
// by an earlier test.
std::string g_log;

// Entries are joined by one space, with none before the first. A format with a single number
// leaves b unused, which printf permits. The longest entry, two full-width negative ints after
// "@", still fits in buf.
void put(const char* fmt, int a, int b = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  if (!g_log.empty()) g_log += ' ';
  g_log += buf;
}
// The extended flag is not logged, so no expected string here can tell an extended key from a
// plain one.
void press(std::uint8_t scan, std::uint16_t word, bool) { put("+%02x=%04x", scan, word); }
void release(std::uint8_t scan, bool) { put("-%02x", scan); }
void position(int x, int y) { put("@%d,%d", x, y); }
void buttons(std::uint16_t b) { put("b%d", b); }
void wheel(int steps) { put("w%d", steps); }

Event key(KeyAction action, std::uint8_t scan, std::uint16_t word, std::uint8_t mods = 0) {
  Event e{};
  e.type = EventType::Key;
  e.action = action;
  e.scan = scan;
  e.word = word;
  e.extended = false;
  e.mods = mods;
  return e;
}

enum Kind { MOVE, PRESS, RELEASE, WHEEL, WHEEL_RELEASE };
// Button 0 left, 1 middle, 2 right, 3 none.
Event mouse(Kind kind, int button, int x, int y) {
  // x and y count from 1, as in terminal reports. For WHEEL the button gives the direction: 0 logs
  // w-1 and 1 logs w1.
  Event e{};
  e.type = EventType::Mouse;
  e.button = static_cast<std::uint8_t>(button);
  e.motion = kind == MOVE;
  e.wheel = kind == WHEEL || kind == WHEEL_RELEASE;
  e.release = kind == RELEASE || kind == WHEEL_RELEASE;
  e.x = x;
  e.y = y;
  return e;
}

struct Case {
  const char* what;
  InputContext context;
  std::vector<Event> events;
  // The whole expected log, compared exactly; an empty string means that no callback ran.
  const char* queued;
};

// Only the log starts afresh: buttons held and the last position stay in map, so a second run on
// the same map continues from the first. Every event is delivered at time 0.
std::string run(const InputContext& c, const std::vector<Event>& events, InputMap& map) {
  g_log.clear();
  for (const Event& e : events) map.deliver(e, c, 0);
  return g_log;
}

InputMap fresh_map() { return InputMap({press, release, position, buttons, wheel}); }

// Each case on a map of its own.
template <std::size_t N>
void expect_queued(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    // A button left down or a last position would otherwise change what the next case logs.
    InputMap map = fresh_map();
    EXPECT_EQ(run(c.context, c.events, map), c.queued) << c.what;
  }
}

const InputContext kText{};
InputContext pointer_mode() {
  InputContext c;
  c.pointer_mode = true;
  return c;
}
InputContext unseen() {
  InputContext c;
  c.unseen = true;
  return c;
}
InputContext graphics() {
  InputContext c;
  c.graphics = true;
  return c;
}
// With a cell size set, mouse reports count pixels instead of cells.
InputContext pixels(int w, int h) {
  InputContext c;
  c.cell_w = w;
  c.cell_h = h;
  return c;
}

TEST(InputMap, KeysBecomeKeyWordsAndMakeAndBreakCodes) {
  const std::uint8_t A = 0x1E, R = pc::SCAN_RIGHT, SHIFT = 0x2A;
  // The held legacy arrow logs no "-4d" because its release comes from release_due(), which these
  // cases don't call. Its word is 0000, while the kitty press keeps 4d00.
  const Case cases[] = {
      {"a legacy key: down and up at once", kText, {key(KeyAction::Tap, A, 0x1E61)}, "+1e=1e61 -1e"},
      {"kitty press, repeat and release",
       kText,
       {key(KeyAction::Press, A, 0x1E61), key(KeyAction::Repeat, A, 0x1E61), key(KeyAction::Release, A, 0)},
       "+1e=1e61 +1e=1e61 -1e"},
      {"a key without a BIOS word only goes up", kText, {key(KeyAction::Tap, SHIFT, 0)}, "-2a"},
      {"nothing to pass on", kText, {key(KeyAction::Tap, 0, 0)}, ""},
      {"pointer mode: a kitty press and release",
       pointer_mode(),
       {key(KeyAction::Press, R, 0x4D00), key(KeyAction::Release, R, 0)},
       "+4d=4d00 -4d"},
      {"pointer mode: a legacy arrow is held", pointer_mode(), {key(KeyAction::Tap, R, 0x4D00)}, "+4d=0000"},
      {"pointer mode: a key without a scan code", pointer_mode(), {key(KeyAction::Tap, 0, 0x0061)}, ""},
      {"too small: presses are dropped, releases pass",
       unseen(),
       {key(KeyAction::Tap, A, 0x1E61), key(KeyAction::Press, A, 0x1E61), key(KeyAction::Release, A, 0)},
       "-1e"},
  };
  expect_queued(cases);
}

TEST(InputMap, HeldKeysGoUpWhenTheirHoldTimeIsOver) {
  InputMap map = fresh_map();
  g_log.clear();
  map.deliver(key(KeyAction::Tap, pc::SCAN_RIGHT, 0x4D00), pointer_mode(), 1000);
  EXPECT_EQ(map.deadline(), 1000 + pc::MOVE_FIRST_HOLD_MS);
  // One millisecond before the deadline the key stays down; at the deadline itself it goes up, and
  // deadline() then returns -1 as nothing is held.
  map.release_due(1000 + pc::MOVE_FIRST_HOLD_MS - 1);
  EXPECT_EQ(g_log, "+4d=0000");
  map.release_due(1000 + pc::MOVE_FIRST_HOLD_MS);
  EXPECT_EQ(g_log, "+4d=0000 -4d");
  EXPECT_EQ(map.deadline(), -1);
}

TEST(InputMap, MouseReportsBecomePositionsAndButtons) {
  // Cells are 8 x 16, so a first report at 3,2 gives 2*8+4, 1*16+8 = 20,24. Later moves go just
  // inside the edge crossed: column 2 to 3 gives x 16, and back again gives 15. The button masks
  // are left 1, right 2 and middle 4, so right plus middle is b6. With 10 x 20 pixel cells, 11,21
  // becomes 10*8/10, 20*16/20 = 8,16, while 801,501 would be 640,400 and is held to 639,399.
  const Case cases[] = {
      {"a first report stands on the cell's lower right", kText, {mouse(MOVE, 3, 1, 1)}, "@4,8"},
      {"a press and its release", kText, {mouse(PRESS, 0, 3, 2), mouse(RELEASE, 0, 3, 2)}, "@20,24 b1 @20,24 b0"},
      {"right and middle buttons",
       kText,
       {mouse(PRESS, 2, 1, 1), mouse(PRESS, 1, 1, 1), mouse(RELEASE, 2, 1, 1)},
       "@4,8 b2 @4,8 b6 @4,8 b4"},
      {"entering a cell from the left, from above, from the right, from below",
       kText,
       {mouse(MOVE, 3, 2, 2), mouse(MOVE, 3, 3, 2), mouse(MOVE, 3, 3, 3), mouse(MOVE, 3, 2, 3),
        mouse(MOVE, 3, 2, 2)},
       "@12,24 @16,24 @16,32 @15,32 @15,31"},
      {"a release that names no button lets go of all",
       kText,
       {mouse(PRESS, 0, 1, 1), mouse(PRESS, 2, 1, 1), mouse(RELEASE, 3, 1, 1)},
       "@4,8 b1 @4,8 b3 @4,8 b0"},
      {"moving with no button down: a missed release is over",
       kText,
       {mouse(PRESS, 0, 1, 1), mouse(MOVE, 3, 1, 1)},
       "@4,8 b1 @4,8 b0"},
      {"a drag keeps the button", kText, {mouse(PRESS, 0, 1, 1), mouse(MOVE, 0, 2, 1)}, "@4,8 b1 @8,8"},
      {"the wheel turns; its releases do nothing",
       kText,
       {mouse(WHEEL, 0, 1, 1), mouse(WHEEL, 1, 1, 1), mouse(WHEEL_RELEASE, 0, 1, 1)},
       "@4,8 w-1 @4,8 w1 @4,8"},
      {"a press beside the text screen is no press; the position stays at its edge",
       kText,
       {mouse(PRESS, 0, 81, 26)},
       "@639,399"},
      {"in mode 13h the whole terminal is the screen",
       graphics(),
       {mouse(PRESS, 0, 81, 26)},
       "@639,399 b1"},
      {"pixel reports: the cell size scales them to 8 x 16 cells",
       pixels(10, 20),
       {mouse(PRESS, 0, 11, 21), mouse(MOVE, 0, 801, 501)},
       "@8,16 b1 @639,399"},
      {"too small: the mouse is dropped and buttons held go up",
       unseen(),
       {mouse(MOVE, 3, 1, 1)},
       ""},
  };
  expect_queued(cases);
}

TEST(InputMap, ATerminalGrownTooSmallLetsGoOfTheButtons) {
  InputMap map = fresh_map();
  EXPECT_EQ(run(kText, {mouse(PRESS, 0, 1, 1)}, map), "@4,8 b1");
  // The move already releases the button, so the release after it adds no second b0, and neither
  // event logs a position.
  EXPECT_EQ(run(unseen(), {mouse(MOVE, 0, 2, 1), mouse(RELEASE, 0, 2, 1)}, map), "b0");
}

}  // namespace
