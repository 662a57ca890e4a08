// The view moves with the mouse wheel (3 rows a step) and with PgUp and
// PgDn (22 rows), held to the picture, as a move of the scroll bar: Shade
// Select ends, and the edit area shows the new rows.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/fill.h"

namespace {

struct Case {
  const char* what;
  int start;
  int wheel;           // wheel steps delivered before the first poll
  const char* script;  // then this
  int view;
};

const Case kCases[] = {
    {"wheel towards the user", 0, 1, "", 3},
    {"two steps", 10, 2, "", 16},
    {"wheel away", 10, -1, "", 7},
    {"wheel away at the top", 1, -1, "", 0},
    {"wheel at the end", 377, 2, "", 378},
    {"PgDn", 0, 0, "key PgDn\npoll 20\n", 22},
    {"PgDn twice", 0, 0, "key PgDn\npoll 20\nkey PgDn\npoll 20\n", 44},
    {"PgUp", 100, 0, "key PgUp\npoll 20\n", 78},
    {"PgUp near the top", 10, 0, "key PgUp\npoll 20\n", 0},
    {"PgDn near the end", 370, 0, "key PgDn\npoll 20\n", 378},
};

TEST(ScrollView, WheelAndPageKeysMoveTheView) {
  for (const Case& c : kCases) {
    static const Case* current;
    current = &c;
    test::Hooks hooks;
    hooks.after_start = [] {
      // Row r of the picture starts with a mark of its own.
      for (int r = 0; r < CANVAS_ROWS; ++r) canvas_cell(40, r)[0] = static_cast<std::uint8_t>('0' + r % 64);
      canvas.view_top = current->start;
      shade.shade_active = 1;
      redraw_screen();
      if (current->wheel != 0) pc::event_mouse_wheel(current->wheel);
    };
    test::play_hooked(std::string("poll 200\n") + c.script, hooks);
    EXPECT_EQ(canvas.view_top, c.view) << c.what;
    EXPECT_EQ(shade.shade_active, c.view == c.start ? 1 : 0) << c.what << ": Shade Select ends";
    // The edit area shows the rows of the new view.
    EXPECT_EQ(test::screen_char(40, 1), '0' + c.view % 64) << c.what;
    EXPECT_EQ(test::screen_char(40, 22), '0' + (c.view + 21) % 64) << c.what;
  }
}

// A wheel step that cannot move the view (at the top already) changes
// nothing, Shade Select included; nothing is typed by the page keys.
TEST(ScrollView, NoMoveNoChange) {
  test::Hooks hooks;
  hooks.after_start = [] {
    shade.shade_active = 1;
    pc::event_mouse_wheel(-3);
  };
  test::play_hooked("poll 200\nkey PgUp\npoll 20\n", hooks);
  EXPECT_EQ(canvas.view_top, 0);
  EXPECT_EQ(shade.shade_active, 1);
  for (int c = 2; c < 79; ++c) EXPECT_EQ(test::screen_char(c, 1), ' ') << c;
}

// Wheel steps turned while a menu or a dialog is open do nothing, then or
// once it closes; a step turned after it closed moves the view as always.
TEST(ScrollView, WheelDoesNothingWhileAMenuOrDialogIsOpen) {
  struct ModalCase {
    const char* what;
    const char* script;
    bool (*open)();  // the menu or dialog shows
    bool after;      // turn the wheel once it has closed instead
    int view;
  };
  static const ModalCase cases[] = {
      {"File menu held open", "poll 200\nto 48 8\nbuttons 1\npoll 100\nto 480 200\npoll 20\nbuttons 0\npoll 200\n",
       [] { return test::screen_text(0, 2, 80).find("Load") != std::string::npos; }, false, 0},
      {"quit question", "poll 200\nkey Esc\npoll 100\nkey n\npoll 200\n",
       [] { return test::screen_text(0, 11, 80).find("Are you sure") != std::string::npos; }, false, 0},
      {"after the quit question", "poll 200\nkey Esc\npoll 100\nkey n\npoll 200\n",
       [] { return test::screen_text(0, 11, 80).find("Are you sure") != std::string::npos; }, true, 6},
  };
  for (const ModalCase& c : cases) {
    static const ModalCase* current;
    static bool seen, turned;
    static int closed_for;  // queries since it closed
    current = &c;
    seen = turned = false;
    closed_for = 0;
    test::Hooks hooks;
    hooks.at_pump = [] {
      const bool open = current->open();
      seen = seen || open;
      if (seen && !open) ++closed_for;
      if (!turned && (current->after ? closed_for > 20 : open)) {
        pc::event_mouse_wheel(2);
        turned = true;
      }
    };
    EXPECT_EQ(test::play_hooked(c.script, hooks), test::Ended::script) << c.what;
    EXPECT_TRUE(turned) << c.what << ": the menu or dialog never showed";
    EXPECT_EQ(canvas.view_top, c.view) << c.what;
  }
}

// Keys typed while a menu, the help viewer or a message is open (the first
// of them closes a message) are not typed into the picture once it closes;
// a key typed afterwards is.
TEST(ScrollView, KeysTypedIntoAMenuOrDialogAreDropped) {
  struct ModalCase {
    const char* what;
    const char* script;
    bool (*open)();
  };
  static const ModalCase cases[] = {
      {"File menu held open", "poll 200\nto 48 8\nbuttons 1\npoll 100\nto 480 200\npoll 20\nbuttons 0\npoll 200\n",
       [] { return test::screen_text(0, 2, 80).find("Load") != std::string::npos; }},
      {"help viewer", "poll 200\nto 376 8\nbuttons 1\npoll 20\nbuttons 0\npoll 200\nbuttons 1\npoll 20\nbuttons 0\npoll 200\n",
       [] { return test::screen_char(79, 1) == 0x20 || test::screen_text(0, 1, 80).find("ZEB 4.0") != std::string::npos; }},
      {"iCE colours message", "poll 200\nkey 0x1700\npoll 300\n",
       [] { return test::screen_text(0, 12, 80).find("iCE colours") != std::string::npos; }},
  };
  for (const ModalCase& c : cases) {
    static const ModalCase* current;
    static bool typed;
    current = &c;
    typed = false;
    test::Hooks hooks;
    hooks.at_pump = [] {
      if (!typed && current->open()) {
        for (std::uint16_t word : {0x2D78, 0x2C7A}) {  // x and z in one go
          pc::event_key_press(static_cast<std::uint8_t>(word >> 8), word);
          pc::event_key_release(static_cast<std::uint8_t>(word >> 8));
        }
        typed = true;
      }
    };
    EXPECT_EQ(test::play_hooked(std::string(c.script) + "to 480 200\npoll 20\ntype y\npoll 100\n", hooks),
              test::Ended::script)
        << c.what;
    EXPECT_TRUE(typed) << c.what << ": it never showed";
    EXPECT_EQ(test::screen_char(0, 1), 'y') << c.what << ": only the key typed afterwards";
    EXPECT_EQ(test::screen_char(1, 1), ' ') << c.what;
  }
}

}  // namespace
