// The whole editor in the window, driven by real X input: quick clicks whose
// press and release come in one batch of events still take, and the wheel
// moves the view. Skipped without Xvfb.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "pc/sdl/editor_window.h"  // tests/pc/sdl
#include "platform/mouse.h"

namespace {

using xtest::at;
using xtest::eventually;

class WindowInput : public xtest::EditorWindowTest {};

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
