// The input queue between the real front ends and the machine: a batch of
// events that holds more than one transition reaches the program one
// transition at a time, each seen by its polls, whatever the batch.
#include "pc/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

// One pass of a main loop as the editor makes it, without a front end: a
// key peek and a mouse read, each a query; the queue is asked for what is
// due at each (as a front end's pump does). Returns what each mouse read
// found; passes() only the buttons.
struct Read {
  int x, y, b;  // where the program's pointer went, and the buttons
};
std::vector<Read> pass_reads(int n) {
  std::vector<Read> reads;
  int x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    pc::release_input();
    pc::bios_key_peek();
    pc::release_input();
    int dx = 0, dy = 0;
    std::uint16_t b = 0;
    pc::mouse_read(x, y, dx, dy, b);
    x += dx, y += dy;
    reads.push_back({x, y, b});
  }
  return reads;
}
std::vector<int> passes(int n) {
  std::vector<int> seen;
  for (const Read& r : pass_reads(n)) seen.push_back(r.b);
  return seen;
}

// Whether the reads saw the button down, then up again.
bool saw_click(const std::vector<int>& seen) {
  bool down = false;
  for (int b : seen) {
    if (b == 1) down = true;
    if (b == 0 && down) return true;
  }
  return false;
}

TEST(InputQueue, APressAndReleaseInOneBatchIsAClick) {
  struct Case {
    const char* what;
    bool motion_first;
    bool position;
  } cases[] = {
      {"buttons only", false, false},
      {"position with the press", false, true},
      {"a motion report first", true, true},
  };
  for (const Case& c : cases) {
    pc::reset();
    if (c.motion_first) pc::queue_mouse_position(100, 380);
    if (c.position) pc::queue_mouse_position(100, 392);
    pc::queue_mouse_buttons(1);
    pc::queue_mouse_buttons(0);
    const std::vector<int> seen = passes(24);
    EXPECT_TRUE(saw_click(seen)) << c.what;
    // Both polls of a pass see the press: it lasts at least a whole pass.
    int down = 0;
    for (int b : seen) down += b == 1;
    EXPECT_GE(down, 2) << c.what;
    EXPECT_EQ(seen.back(), 0) << c.what;
  }
}

// A whole drag in one batch (press, motions, release: a quick flick over a
// slow link, or a tool that sends it at once) is seen as a drag. The
// program polls a press a dozen queries or so before a tool starts where it
// was made, as the main loop does here (three reads); then some read finds
// the button still down with the pointer where the motion ended.
TEST(InputQueue, ADragInOneBatchStartsAtThePressAndReachesItsEnd) {
  pc::reset();
  pc::queue_mouse_position(100, 200);
  pc::queue_mouse_buttons(1);
  pc::queue_mouse_position(300, 200);
  pc::queue_mouse_position(500, 210);
  pc::queue_mouse_buttons(0);
  const std::vector<Read> reads = pass_reads(40);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(reads[i].b, 1) << "read " << i;
    EXPECT_EQ(reads[i].x, 100) << "read " << i << ": the pointer moved before a tool could start at the press";
  }
  bool down_at_end = false;
  for (const Read& r : reads) down_at_end |= r.b == 1 && r.x == 500 && r.y == 210;
  EXPECT_TRUE(down_at_end);
  EXPECT_EQ(reads.back().b, 0);
  EXPECT_FALSE(pc::input_waiting());
}

// The queue holds a release back until the mouse was read and enough
// queries went by after the press; a program that never reads the mouse gets it after the
// limit.
TEST(InputQueue, ReleaseWaitsForAMouseReadOrTheLimit) {
  struct Case {
    bool read;
    int queries;
    int buttons;
  } cases[] = {
      {false, pc::PRESS_QUERIES, 1},
      {false, pc::PRESS_QUERIES + pc::HOLD_LIMIT - 1, 1},
      {false, pc::PRESS_QUERIES + pc::HOLD_LIMIT, 0},
      {true, pc::PRESS_QUERIES - 1, 1},
      {true, pc::PRESS_QUERIES, 0},
  };
  for (const Case& c : cases) {
    pc::reset();
    pc::queue_mouse_buttons(1);
    pc::queue_mouse_buttons(0);
    ASSERT_EQ(pc::machine.mouse_buttons, 1);
    if (c.read) ++pc::machine.mouse_reads;
    pc::machine.queries += static_cast<std::uint64_t>(c.queries);
    pc::release_input();
    EXPECT_EQ(pc::machine.mouse_buttons, c.buttons) << c.read << " " << c.queries;
    EXPECT_EQ(pc::input_waiting(), c.buttons == 1);
  }
}

std::vector<std::uint8_t> g_bytes;
void record(std::uint8_t b) { g_bytes.push_back(b); }

// Key words go to the BIOS buffer at once, in order, behind nothing; under
// a replacement keyboard handler each make or break code waits for the
// queries that see the one before.
TEST(InputQueue, KeysWaitOnlyUnderAKeyboardHandler) {
  pc::reset();
  pc::queue_key_press(0x1E, 0x1E61);
  pc::queue_key_release(0x1E);
  pc::queue_key_press(0x30, 0x3062);
  pc::queue_key_release(0x30);
  EXPECT_EQ(pc::machine.key_count, 2);
  EXPECT_FALSE(pc::input_waiting());

  pc::reset();
  g_bytes.clear();
  pc::set_keyboard_handler(record);
  pc::queue_key_press(0x1D, 0);
  pc::queue_key_release(0x1D);
  EXPECT_EQ(g_bytes, (std::vector<std::uint8_t>{0x1D}));
  pc::machine.queries += pc::KEY_QUERIES - 1;
  pc::release_input();
  EXPECT_EQ(g_bytes.size(), 1u);
  pc::machine.queries += 1;
  pc::release_input();
  EXPECT_EQ(g_bytes, (std::vector<std::uint8_t>{0x1D, 0x9D}));
  pc::set_keyboard_handler(nullptr);
}

// Motion behind a held press keeps its place: the press is seen where it
// was made, and the pointer moves on only afterwards; the release waits
// until a mouse read has seen the pointer where it went, button down.
TEST(InputQueue, PositionsKeepTheirPlaceBehindATransition) {
  pc::reset();
  pc::queue_mouse_position(100, 392);
  pc::queue_mouse_buttons(1);
  pc::queue_mouse_position(300, 100);
  pc::queue_mouse_buttons(0);
  EXPECT_EQ(pc::machine.absolute_x, 100);
  EXPECT_EQ(pc::machine.mouse_buttons, 1);
  ++pc::machine.mouse_reads;
  pc::machine.queries += pc::PRESS_QUERIES;
  pc::release_input();
  EXPECT_EQ(pc::machine.absolute_x, 300);
  EXPECT_EQ(pc::machine.mouse_buttons, 1);
  ++pc::machine.mouse_reads;
  pc::machine.queries += 1;
  pc::release_input();
  EXPECT_EQ(pc::machine.mouse_buttons, 0);
  // The wheel counts up until read.
  pc::reset();
  pc::queue_mouse_wheel(-1);
  pc::queue_mouse_wheel(-1);
  EXPECT_EQ(pc::mouse_wheel_read(), -2);
  EXPECT_EQ(pc::mouse_wheel_read(), 0);
}

}  // namespace
