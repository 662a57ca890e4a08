// The whole editor in the window on a private X server, driven by real X
// input from another thread: the drawn pointer follows the mouse, the
// colour row takes a click, keys reach text entry, Tab's keyboard pointer
// mode moves the pointer, and closing the window asks before quitting.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/main_loop.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "pc/sdl/editor_window.h"  // tests/pc/sdl
#include "pc/sdl/x_image.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/ansilove.h"
#include "support/corpus.h"
#include "support/current_dir.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

using xtest::at;
using xtest::eventually;
using xtest::input_taken;

bool changes_question_shown() { return test::screen_text(1, 11, 30) == " Save changes to untitled.ans?"; }

class EditorWindow : public xtest::EditorWindowTest {};

TEST_F(EditorWindow, PointerFollowsTheMouseAndColourRowTakesAClick) {
  const int status = run([](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + at(300, 200));
    eventually([] { return pointer.prev_x == 300 && pointer.prev_y == 200; });
    xtest::xdotool("mousemove --window " + wid + " " + at(22 * 8 + 4, 24 * 16 + 8));  // colour 4
    eventually([] { return pointer.row == 24; });
    xtest::xdotool("click 1");
    eventually([] { return (canvas.current_attr & 0x0F) == 4; });
    xtest::xdotool("mousemove --window " + wid + " " + at(321, 99));
    eventually([] { return pointer.prev_x == 321 && pointer.prev_y == 99; });
    input_taken();
  });
  EXPECT_EQ(status, 143);
  EXPECT_EQ(pointer.x, 321);
  EXPECT_EQ(pointer.y, 99);
  EXPECT_EQ(pointer.prev_x, 321);  // drawn there
  EXPECT_EQ(pointer.prev_y, 99);
  EXPECT_EQ(test::screen_char(40, 6), 204);
  EXPECT_EQ(canvas.current_attr & 0x0F, 4);
  EXPECT_EQ(test::screen_attr(0, 23), canvas.current_attr);  // the palette row's colour
}

// Alt+I from the X keyboard switches iCE colours on: the window's adapter
// stops blinking, and nothing is typed.
TEST_F(EditorWindow, AltITurnsOnIceColours) {
  const int status = run([](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + at(400, 300));
    input_taken();
    xtest::xdotool("key alt+i");
    eventually([] { return ice_colours_on(); });
    input_taken();
  });
  EXPECT_EQ(status, 143);
  EXPECT_TRUE(ice_colours_on());
  EXPECT_FALSE(pc::machine.blink_enabled);
  EXPECT_EQ(test::screen_char(79, 0), 'i');
  EXPECT_EQ(canvas_cell(0, 0)[0], ' ');
}

// An iCE picture of the corpus loaded in the window shows pixel for pixel
// what ansilove draws with iCE colours (-i): the edit area's 22 rows, in
// columns 0-78 (the editor keeps no column 79), the pointer moved away onto
// the colour row, the text cursor's cell aside. Read back from the X
// server, each screen pixel 2 x 2.
TEST_F(EditorWindow, ShowsAnIcePictureAsAnsiloveDrawsIt) {
  const std::string file = test::corpus_dir() + "/a2u8--_07_Calendar_2017_July_by_Andy_Herbert.ans";
  if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus file " << file;
  if (!test::have_ansilove() || !xtest::have_program("import"))
    GTEST_SKIP() << "ansilove and ImageMagick are needed (scripts/install-deps.sh installs them)";
  const std::string dir = test::temp_dir();
  test::Image want;
  ASSERT_TRUE(test::ansilove(file, dir + "/ansilove.png", "-i"));
  ASSERT_TRUE(test::read_png(dir + "/ansilove.png", want));
  ASSERT_GE(want.height, EDIT_ROWS * 16);
  const std::string shot = dir + "/window.rgb";
  run(
      [&](const std::string& wid) {
        xtest::xdotool("mousemove --window " + wid + " " + at(636, 392));  // column 79 of row 24
        eventually([] { return ice_colours_on() && pointer.row == 24; });
        input_taken();  // and shown
        const std::string grab = "import -window " + wid + " -depth 8 rgb:" + shot + " 2>/dev/null";
        if (std::system(grab.c_str()) != 0) std::remove(shot.c_str());
      },
      {"--console=window", file});
  const std::vector<std::uint8_t> px = test::read_file(shot);
  ASSERT_EQ(px.size(), 1280u * 800 * 3);
  int bad = 0;
  for (int y = 0; y < EDIT_ROWS * 16; ++y)
    for (int x = 0; x < EDIT_LAST_COL * 8 + 8; ++x) {
      if (x / 8 == text_entry.cursor_col && y / 16 == text_entry.cursor_row) continue;
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = &px[((2 * (y + 16) + k / 2) * 1280 + 2 * x + k % 2) * 3];
        const std::uint32_t got = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        if (got != want.at(x, y) && ++bad <= 3)
          ADD_FAILURE() << "cell " << x / 8 << "," << y / 16 << ": window " << std::hex << got << ", ansilove "
                        << want.at(x, y);
      }
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(EditorWindow, KeysReachTextEntryAndClosingAsksFirst) {
  bool asked = false, asked_again = false;
  const int status = run([&](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + at(400, 300));
    input_taken();
    xtest::xdotool("type --delay 20 Hi");
    xtest::xdotool("key --delay 20 F1 Right shift+a ctrl+b Return exclam");
    eventually([] { return canvas_cell(0, 1)[0] == '!'; });
    // Closing the window asks whether to save the changes; Cancel keeps the
    // editor running...
    xtest::close_window(wid);
    asked = eventually(changes_question_shown);
    xtest::xdotool("key c");
    eventually([] { return !changes_question_shown(); });
    xtest::xdotool("key z");
    eventually([] { return canvas_cell(1, 1)[0] == 'z'; });
    // ...and No quits without saving.
    xtest::close_window(wid);
    asked_again = eventually(changes_question_shown);
    xtest::xdotool("key n");
    test::wait_until([&] { return ended(); });  // before the fixture's SIGTERM
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(asked_again);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(editor.quit_requested, 1);
  const std::uint8_t want0[] = {'H', 'i', 0xB0, ' ', 'A', 0x02};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(canvas_cell(c, 0)[0], want0[c]) << "column " << c;
  EXPECT_EQ(canvas_cell(0, 1)[0], '!');
  EXPECT_EQ(canvas_cell(1, 1)[0], 'z');  // typed after cancelling
  EXPECT_EQ(canvas_cell(2, 1)[0], ' ');
}

TEST_F(EditorWindow, TabsKeyboardPointerModeMovesThePointerWithArrows) {
  int x_in_mode = -1;
  const int status = run([&](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + at(100, 100));
    eventually([] { return pointer.prev_x == 100 && pointer.prev_y == 100; });
    xtest::xdotool("key Tab");
    eventually([] { return keyboard.key_pointer_mode == 1; });
    // Each arrow is held until the pointer has gone some way.
    xtest::xdotool("keydown Right");
    eventually([] { return pointer.x > 100 + 20; });
    xtest::xdotool("keyup Right keydown Down");
    eventually([] { return pointer.y > 100 + 10; });
    xtest::xdotool("keyup Down");
    input_taken();
    xtest::xdotool("key Tab");
    eventually([] { return keyboard.key_pointer_mode == 0; });
    input_taken();
  });
  (void)x_in_mode;
  EXPECT_EQ(status, 143);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);  // the second Tab left the mode
  EXPECT_GT(pointer.x, 100 + 20);
  EXPECT_GT(pointer.y, 100 + 10);
  EXPECT_EQ(pointer.prev_x, pointer.x);
}

// With a display and no --console, the editor opens the window.
TEST_F(EditorWindow, OpensTheWindowByDefaultWhereThereIsADisplay) {
  bool found = false;
  const int status = run(
      [&](const std::string& wid) {
        found = !wid.empty();
        xtest::xdotool("mousemove --window " + wid + " " + at(200, 120));
        eventually([] { return pointer.prev_x == 200 && pointer.prev_y == 120; });
      },
      {});
  EXPECT_TRUE(found);
  EXPECT_EQ(status, 143);
  EXPECT_EQ(pointer.prev_x, 200);
  EXPECT_EQ(pointer.prev_y, 120);
}

// The session ends under the editor (the X server goes away): the run ends
// as on SIGHUP, and the unsaved picture is kept in a rescue file.
TEST_F(EditorWindow, LosingTheXServerKeepsTheUnsavedPicture) {
  const std::string dir = test::temp_dir();
  int status;
  {
    test::CurrentDir in_dir(dir);
    status = run([&](const std::string&) {
      xtest::xdotool("type --delay 20 lost");
      eventually([] { return canvas_cell(3, 0)[0] == 't'; });
      x_.stop();
    });
  }
  EXPECT_EQ(status, 128 + SIGHUP);
  const std::vector<std::uint8_t> rescue = test::read_file(dir + "/zeb-rescue-1.ans");
  const std::string text(rescue.begin(), rescue.end());
  EXPECT_NE(text.find("lost"), std::string::npos) << text;
}

// Another client destroying the window (xdotool windowclose) makes the
// server refuse the next request about it: the run ends as when the server
// goes, with the unsaved picture in a rescue file, instead of Xlib exiting.
TEST_F(EditorWindow, WindowDestroyedFromOutsideKeepsTheUnsavedPicture) {
  const std::string dir = test::temp_dir();
  int status;
  {
    test::CurrentDir in_dir(dir);
    status = run([&](const std::string& wid) {
      xtest::xdotool("type --delay 20 gone");
      eventually([] { return canvas_cell(3, 0)[0] == 'e'; });
      xtest::xdotool("windowclose " + wid);
      eventually([&] { return access((dir + "/zeb-rescue-1.ans").c_str(), F_OK) == 0; });
    });
  }
  EXPECT_EQ(status, 128 + SIGHUP);
  const std::vector<std::uint8_t> rescue = test::read_file(dir + "/zeb-rescue-1.ans");
  const std::string text(rescue.begin(), rescue.end());
  EXPECT_NE(text.find("gone"), std::string::npos) << text;
}

}  // namespace
#endif
