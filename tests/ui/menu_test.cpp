// The menu bar and its pull-downs, driven through scripted runs.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/main_loop.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::press;
using uitest::release;
using uitest::Snap;

namespace {

const char kQuit[] = " Are you sure you wish to quit ZEB? [YES]/N";
const char kClear[] = " Are you sure you wish to clear the current ANSI? [YES]/N";

struct Geometry {
  const char* title;
  int left, w, right, count;
  int map_first, map_last;  // columns of row 0 that open the menu
  std::vector<const char*> labels;
  int mark;  // item shown with the x, -1 none
};

const std::vector<const char*> kTools = {"Draw",   "Fill",           "Line",   "Box", "Attribute",
                                         "Cursor Position", "Select", "Shade Select"};

const Geometry kMenus[] = {
    {"[\xFE]", 0, 1, 5, 0, 1, 3, {}, -1},
    {"File", 5, 17, 26, 11, 6, 9,
     {"New", "Load", "Save", "Save As", "Save to ASCII", "Save to Binary", "Load from Binary",
      "Shell to DOS", "Optimize ANSIs...", "Exit", "Picture info..."},
     -1},
    {"Edit", 11, 18, 33, 7, 12, 15,
     {"Undo", "Cut", "Copy", "Paste", "Impose", "Redo  Ctrl+Y Alt+Z", "iCE colours  Alt+I"}, -1},
    {"Button1", 17, 15, 36, 8, 18, 24, kTools, 0},
    {"Button2", 26, 15, 45, 8, 27, 33, kTools, 1},
    {"VGA View", 35, 6, 45, 0, 36, 43, {}, -1},
    {"Help", 45, 2, 51, 0, 46, 49, {}, -1},
};

// A picture of coloured letters over the whole edit area, as a binary dump.
void write_picture(const std::string& path) {
  std::string b;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 80; ++c) {
      b.push_back(static_cast<char>('a' + (r * 7 + c) % 26));
      b.push_back(static_cast<char>(0x01 + (r + c) % 0x6F));
    }
  test::write_file(path, b);
}

}  // namespace

// Every menu opens with its geometry, colours, borders and mark, highlights
// its first item, and closes leaving the screen exactly as it was.
TEST(Menu, GeometryTable) {
  for (int m = 0; m < 7; ++m) {
    const Geometry& g = kMenus[m];
    SCOPED_TRACE(g.title);
    std::string d = test::temp_dir();
    uitest::WorkDir w;
    write_picture(w / "pic.bin");
    const int len = static_cast<int>(std::strlen(g.title));
    // Load from Binary: the picture lies under every pull-down.
    std::string script = "poll 20\n" + choose(6, 10, 7) + uitest::click(34, 4) + at(g.left + 1, 0) + uitest::snap(d + "/before") +
                         press(g.left + 1, 0) + at(70, 20) + uitest::snap(d + "/open") + release() +
                         at(g.left + 1, 0) + uitest::snap(d + "/after");
    ASSERT_EQ(test::play(script), test::Ended::script);
    EXPECT_EQ(menu_bar.left, g.left);
    EXPECT_EQ(menu_bar.w, g.w);
    EXPECT_EQ(menu_bar.right, g.right);
    EXPECT_EQ(menu_bar.count, g.count);
    EXPECT_EQ(title_column(m), g.left);
    for (int c = g.map_first - 1; c <= g.map_last + 1; ++c)
      if (c >= 0) {
        EXPECT_EQ(menu_bar.menu_bar_map[c] == m, c >= g.map_first && c <= g.map_last) << c;
      }
    Snap before(d + "/before"), open(d + "/open"), after(d + "/after");
    ASSERT_TRUE(before.ok() && open.ok() && after.ok());
    // The open title: a blank, the title, a blank, all in 2Fh.
    EXPECT_EQ(open.text(g.left + 1, 0, len), g.title);
    for (int c = g.left; c <= g.left + len + 1; ++c) EXPECT_EQ(open.attr(c, 0), 0x2F) << c;
    EXPECT_EQ(open.attr(g.left + len + 2, 0), 0x1F);
    for (int j = 0; j < g.count; ++j) {
      const int row = j + 1;
      const std::uint8_t l = j == 0 ? 0xDA : j == g.count - 1 ? 0xC0 : 0xB3;
      const std::uint8_t r = j == 0 ? 0xBF : j == g.count - 1 ? 0xD9 : 0xB3;
      EXPECT_EQ(open.ch(g.left, row), l) << "row " << row;
      EXPECT_EQ(open.ch(g.left + g.w + 3, row), r) << "row " << row;
      EXPECT_EQ(open.attr(g.left, row), 0x2F);
      EXPECT_EQ(open.attr(g.left + g.w + 3, row), 0x2F);
      std::string label = std::string(j == g.mark ? "x" : " ") + g.labels[j];
      label.resize(g.w + 2, ' ');
      EXPECT_EQ(open.text(g.left + 1, row, g.w + 2), label);
      for (int c = g.left + 1; c <= g.left + g.w + 2; ++c)
        EXPECT_EQ(open.attr(c, row), j == 0 ? 0x1F : 0x2F) << "row " << row << " col " << c;
      // The saved rectangle's last column is not drawn on.
      EXPECT_EQ(open.ch(g.right, row), before.ch(g.right, row));
      EXPECT_EQ(open.attr(g.right, row), before.attr(g.right, row));
    }
    // No border row below the last item.
    EXPECT_EQ(open.ch(g.left, g.count + 1), before.ch(g.left, g.count + 1));
    EXPECT_NE(before.ch(g.left, 1), 0x20);  // the picture is there
    EXPECT_EQ(before.b, after.b);
  }
}

TEST(Menu, BarMapAndTitleColumns) {
  ASSERT_EQ(test::play("poll 10\n" + at(40, 15)), test::Ended::script);
  const int starts[7] = {0, 5, 11, 17, 26, 35, 45};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(title_column(i), starts[i]);
  std::int8_t expect[80];
  std::memset(expect, -1, sizeof expect);
  for (const Geometry& g : kMenus)
    for (int c = g.map_first; c <= g.map_last; ++c) expect[c] = static_cast<std::int8_t>(&g - kMenus);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(menu_bar.menu_bar_map[c], expect[c]) << c;
  EXPECT_EQ(test::screen_text(0, 0, 51), " [\xFE]  File  Edit  Button1  Button2  VGA View  Help ");
  for (int c = 0; c < 51; ++c) EXPECT_EQ(test::screen_attr(c, 0), 0x1F);
}

// Dragging over the items moves the highlight; the last one stays lit when
// the pointer leaves.
TEST(Menu, HighlightFollowsPointer) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + press(6, 0) + at(10, 3) + uitest::snap(d + "/a") + at(60, 15) +
                       uitest::snap(d + "/b") + release()),
            test::Ended::script);
  for (const char* f : {"/a", "/b"}) {
    Snap s(d + f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.attr(10, 1), 0x2F) << f;
    EXPECT_EQ(s.attr(10, 3), 0x1F) << f;
  }
}

// Release column on an item row: one column right of the border still runs
// the item (New asks its question), two columns right does not.
TEST(Menu, ReleaseColumnsOnItemRow) {
  struct Case {
    int col;
    bool runs;
  } cases[] = {{5, true}, {25, true}, {26, true}, {27, false}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    std::string d = test::temp_dir();
    ASSERT_EQ(test::play("poll 20\n" + choose(6, c.col, 1) + uitest::snap(d + "/s")), test::Ended::script);
    Snap s(d + "/s");
    ASSERT_TRUE(s.ok());
    if (c.runs)
      EXPECT_EQ(s.text(1, 11, static_cast<int>(std::strlen(kClear))), kClear);
    else
      EXPECT_EQ(s.ch(1, 11), 0x20);
  }
}

TEST(Menu, ReleaseOnTitleOfMenuWithItemsRunsNothing) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + choose(6, 8, 0) + at(70, 20) + uitest::snap(d + "/s")), test::Ended::script);
  Snap s(d + "/s");
  ASSERT_TRUE(s.ok());
  for (int c = 0; c < 79; ++c) {
    EXPECT_EQ(s.ch(c, 1), 0x20) << c;
    EXPECT_EQ(s.ch(c, 11), 0x20) << c;
  }
  EXPECT_EQ(editor.quit_requested, 0);
}

// "[■]" runs Exit on a release anywhere from column 0 to 5 of row 0; the
// quit question follows and "n" keeps the editor running.
TEST(Menu, ExitTitleAsksAndNoKeepsRunning) {
  for (int col : {0, 3, 5}) {
    SCOPED_TRACE(col);
    std::string d = test::temp_dir();
    ASSERT_EQ(test::play("poll 20\n" + choose(2, col, 0) + uitest::snap(d + "/q") + uitest::key("n") +
                         uitest::snap(d + "/after") + "poll 40\n"),
              test::Ended::script);
    Snap q(d + "/q"), after(d + "/after");
    ASSERT_TRUE(q.ok() && after.ok());
    EXPECT_EQ(q.text(1, 11, static_cast<int>(std::strlen(kQuit))), kQuit);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(q.attr(c, 11), 0x6E);
    EXPECT_EQ(after.ch(1, 11), 0x20);
    EXPECT_EQ(editor.quit_requested, 0);
  }
  // Sliding on to "File" closes "[■]" without running it.
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + choose(2, 6, 0) + uitest::snap(d + "/s")), test::Ended::script);
  Snap s(d + "/s");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.ch(1, 11), 0x20);
}

TEST(Menu, PressBesideTitleOpensNothing) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + press(5, 0) + uitest::snap(d + "/s") + release()), test::Ended::script);
  Snap s(d + "/s");
  ASSERT_TRUE(s.ok());
  // The pointer covers columns 5-6 of rows 0-1; File's pull-down would show
  // below and beside it.
  EXPECT_EQ(s.ch(5, 2), 0x20);
  EXPECT_EQ(s.ch(7, 1), 0x20);
  EXPECT_EQ(s.attr(7, 0), 0x1F);
}

TEST(Menu, SlidingOntoAnotherTitleSwitchesMenus) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + press(6, 0) + at(13, 0) + "poll 40\n" + uitest::snap(d + "/s") +
                       at(60, 20) + release()),
            test::Ended::script);
  Snap s(d + "/s");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.ch(11, 1), 0xDA);  // Edit is open
  EXPECT_EQ(s.ch(33 - 1, 1), 0xBF);
  EXPECT_EQ(s.attr(12, 0), 0x2F);
  EXPECT_EQ(s.attr(6, 0), 0x1F);  // File's title is back
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(s.ch(5, r), 0x20) << r;
  for (int r = 8; r <= 10; ++r) {  // below Edit's seven items, File's are gone
    EXPECT_EQ(s.ch(12, r), 0x20) << r;
    EXPECT_EQ(s.ch(25, r), 0x20) << r;
  }
}

// Choosing a tool binds it to the button and moves the menu's mark.
TEST(Menu, ButtonMenusBindToolsAndMoveMark) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + choose(27, 30, 7) + choose(18, 20, 8) +
                       // A release beside the pull-down binds nothing.
                       choose(18, 50, 3) + press(27, 0) + at(70, 20) + uitest::snap(d + "/b2") +
                       release()),
            test::Ended::script);
  EXPECT_EQ(editor.button2_tool, &select_tool);
  EXPECT_EQ(editor.button1_tool, &shade_select_tool);
  EXPECT_EQ(menu_bar.menus[4].mark, 6);
  EXPECT_EQ(menu_bar.menus[3].mark, 7);
  Snap s(d + "/b2");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.text(27, 7, 8), "xSelect ");
  EXPECT_EQ(s.text(27, 2, 6), " Fill ");
}

TEST(Menu, StartBindingsMatchMarks) {
  ASSERT_EQ(test::play("poll 5\n"), test::Ended::script);
  EXPECT_EQ(editor.button1_tool, &draw_tool);
  EXPECT_EQ(editor.button2_tool, &fill_tool);
  EXPECT_EQ(menu_bar.menus[3].items[menu_bar.menus[3].mark].action, &draw_tool);
  EXPECT_EQ(menu_bar.menus[4].items[menu_bar.menus[4].mark].action, &fill_tool);
}
