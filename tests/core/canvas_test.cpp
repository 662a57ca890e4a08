// put_cell, the visibility test, the scroll bar and the repaint.
#include <gtest/gtest.h>

#include <cstring>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"
#include "tools/fill.h"
#include "tools/select.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    std::memset(pc::machine.text, 0, sizeof pc::machine.text);
  }
};

TEST_F(CanvasTest, PutCellClipping) {
  struct Case {
    int col, row, write_through, view_top;
    bool screen;      // the screen cell changes
    int canvas_row;   // the Canvas row written, -1 for none
  } cases[] = {
      {80, 10, 0, 0, false, -1}, {10, 25, 0, 0, false, -1}, {-1, 10, 0, 0, false, -1},
      {79, 24, 0, 0, true, -1},  {79, 5, 1, 0, false, -1},  {10, 0, 1, 0, false, -1},
      {10, 23, 1, 0, false, -1}, {10, 22, 1, 378, true, 399}, {10, 1, 1, 378, true, 378},
      {78, 1, 1, 0, true, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    canvas.write_through = static_cast<std::uint8_t>(c.write_through);
    canvas.view_top = c.view_top;
    put_cell('Z', 0x1E, static_cast<std::int16_t>(c.col), static_cast<std::int16_t>(c.row));
    bool on_screen = false;
    for (int i = 0; i < 4000; i += 2)
      if (pc::machine.text[i] == 'Z') on_screen = true;
    EXPECT_EQ(on_screen, c.screen) << c.col << "," << c.row;
    int written = -1;
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int col = 0; col < CANVAS_COLS; ++col)
        if (canvas_cell(col, r)[0] == 'Z') {
          written = r;
          EXPECT_EQ(col, c.col);
          EXPECT_EQ(canvas_cell(col, r)[1], 0x1E);
        }
    EXPECT_EQ(written, c.canvas_row) << c.col << "," << c.row;
  }
}

TEST_F(CanvasTest, PutCellUnderShadeSelectNeedsFullCover) {
  canvas.write_through = 1;
  shade.shade_active = 1;
  shade.shade_cover[(5 - 1) * 80 + 10] = 3;
  shade.shade_cover[(5 - 1) * 80 + 11] = 4;
  put_cell('A', 0x1E, 10, 5);
  put_cell('B', 0x1E, 11, 5);
  EXPECT_EQ(canvas_cell(10, 4)[0], 0x20);
  EXPECT_EQ(test::screen_char(10, 5), 0);
  EXPECT_EQ(canvas_cell(11, 4)[0], 'B');
  EXPECT_EQ(test::screen_char(11, 5), 'B');
  // Screen-only writes are never held back.
  canvas.write_through = 0;
  put_cell('C', 0x1E, 10, 5);
  EXPECT_EQ(test::screen_char(10, 5), 'C');
}

TEST_F(CanvasTest, CellIsVisible) {
  struct Case {
    std::uint8_t ch, attr;
    bool visible;
  } cases[] = {
      {0x20, 0x10, true},  {0x20, 0x0F, false}, {0xDB, 0x70, false}, {0xDB, 0x07, true},
      {'A', 0x80, false},  {0x00, 0x0F, false}, {0xFF, 0x0F, false}, {0xFF, 0x1F, true},
      {'A', 0x07, true},   {'A', 0x00, false},  {0xDB, 0x80, false},
  };
  for (const Case& c : cases) {
    canvas_cell(3, 7)[0] = c.ch;
    canvas_cell(3, 7)[1] = c.attr;
    EXPECT_EQ(cell_is_visible(3, 7), c.visible) << int(c.ch) << " " << int(c.attr);
  }
}

TEST_F(CanvasTest, ScrollBarThumb) {
  struct Case {
    int view_top, thumb_row;
  } cases[] = {{0, 1}, {17, 1}, {18, 2}, {185, 11}, {370, 22}, {378, 22}};
  for (const Case& c : cases) {
    canvas.view_top = c.view_top;
    draw_scroll_bar();
    for (int r = 1; r <= 22; ++r) {
      EXPECT_EQ(test::screen_char(79, r), r == c.thumb_row ? 0xDB : 0x20) << c.view_top;
      EXPECT_EQ(test::screen_attr(79, r), 0x5F);
    }
  }
}

TEST_F(CanvasTest, RedrawShowsComplementOutsideShadeRegion) {
  canvas_cell(4, 0)[0] = 'x';
  canvas_cell(4, 0)[1] = 0x1E;
  canvas_cell(5, 0)[0] = 'y';
  canvas_cell(5, 0)[1] = 0x1E;
  shade.shade_active = 1;
  shade.shade_cover[5] = 1;  // (row 1, col 5) partly inside
  redraw_screen();
  EXPECT_EQ(test::screen_attr(4, 1), 0x61);
  EXPECT_EQ(test::screen_attr(5, 1), 0x1E);
  EXPECT_EQ(canvas_cell(4, 0)[1], 0x1E);
}

TEST_F(CanvasTest, RedrawRemovesSelection) {
  selection = {1, 2, 3, 4};
  redraw_screen();
  EXPECT_EQ(selection.sel_left, -1);
  EXPECT_EQ(selection.sel_top, -1);
  EXPECT_EQ(selection.sel_right, -1);
  EXPECT_EQ(selection.sel_bottom, -1);
}

TEST_F(CanvasTest, ClearCanvasEndsShadeSelect) {
  shade.shade_active = 1;
  canvas_cell(0, 0)[0] = 'q';
  clear_canvas(0x1E);
  EXPECT_EQ(shade.shade_active, 0);
  EXPECT_EQ(canvas_cell(0, 0)[0], 0x20);
  EXPECT_EQ(canvas_cell(79, 399)[1], 0x1E);
}

// The pointer drawn at cell (10, 5), over a patterned picture on screen.
class EditAreaTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int c = 0; c < CANVAS_COLS; ++c) {
        canvas_cell(c, r)[0] = static_cast<std::uint8_t>('a' + (r + c) % 26);
        canvas_cell(c, r)[1] = static_cast<std::uint8_t>(0x10 + (r + c) % 0x60);
      }
    build_pointer_shape();
    pointer.x = 10 * 8 + 3;
    pointer.y = 5 * 16 + 2;
    redraw_screen();
    mouse_call(MOUSE_SHOW);
  }
  static bool pieces_at_10_5() {
    return test::screen_char(10, 5) == 204 && test::screen_char(11, 5) == 205 &&
           test::screen_char(10, 6) == 206 && test::screen_char(11, 6) == 207;
  }
};

// clear_edit_area blanks the screen's edit area only and leaves the pointer
// shown, also when it was hidden before.
TEST_F(EditAreaTest, ClearEditAreaBlanksTheScreenOnly) {
  for (bool shown_before : {true, false}) {
    SCOPED_TRACE(shown_before);
    if (!shown_before) mouse_call(MOUSE_HIDE);
    clear_edit_area();
    EXPECT_EQ(pointer.pointer_shown, 1);
    EXPECT_TRUE(pieces_at_10_5());
    mouse_call(MOUSE_HIDE);
    for (int r = 1; r <= EDIT_ROWS; ++r)
      for (int c = 0; c <= EDIT_LAST_COL; ++c) {
        ASSERT_EQ(test::screen_char(c, r), 0x20) << c << "," << r;
        ASSERT_EQ(test::screen_attr(c, r), 0x0F) << c << "," << r;
      }
    EXPECT_EQ(test::screen_attr(79, 1), 0x5F);  // the scroll bar stays
    EXPECT_EQ(canvas_cell(0, 0)[0], 'a');
    mouse_call(MOUSE_SHOW);
  }
}

// redraw_edit_area puts the Canvas back under the pointer with the true
// attributes, and leaves the selection and the rest of the screen alone.
TEST_F(EditAreaTest, RedrawEditAreaKeepsSelectionAndPointer) {
  clear_edit_area();
  shade.shade_active = 1;  // no cell covered: a full repaint would complement all
  selection = {1, 2, 3, 4};
  put_cell('#', 0x4E, 79, 3);
  redraw_edit_area();
  EXPECT_EQ(selection.sel_left, 1);
  EXPECT_EQ(selection.sel_bottom, 4);
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_TRUE(pieces_at_10_5());
  EXPECT_EQ(test::screen_char(79, 3), '#');
  mouse_call(MOUSE_HIDE);
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      ASSERT_EQ(test::screen_char(c, r), canvas_cell(c, r - 1)[0]) << c << "," << r;
      ASSERT_EQ(test::screen_attr(c, r), canvas_cell(c, r - 1)[1]) << c << "," << r;
    }
}

// The bracket hides a shown pointer and shows it again; a pointer that was
// hidden stays hidden. The one saved flag does not nest.
TEST_F(EditAreaTest, PauseAndResumePointer) {
  pause_pointer();
  EXPECT_EQ(pointer.pointer_shown, 0);
  EXPECT_EQ(test::screen_char(10, 5), 'a' + (4 + 10) % 26);
  resume_pointer();
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_TRUE(pieces_at_10_5());
  mouse_call(MOUSE_HIDE);
  pause_pointer();
  resume_pointer();
  EXPECT_EQ(pointer.pointer_shown, 0);
  mouse_call(MOUSE_SHOW);
  pause_pointer();
  pause_pointer();  // the second pause finds the pointer hidden
  resume_pointer();
  EXPECT_EQ(pointer.pointer_shown, 0);
}

TEST_F(CanvasTest, ProgramDir) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {{"/usr/local/bin/zeb", "/usr/local/bin"}, {"zeb", "zeb"}, {"/zeb", ""}};
  for (const Case& c : cases) {
    set_program_dir(c.path);
    EXPECT_STREQ(editor.program_dir, c.dir);
  }
}

// The tools bound to the buttons, replaced by recorders.
int g_left_calls = 0;
int g_right_calls = 0;
void record_left() { ++g_left_calls; }
void record_right() { ++g_right_calls; }

}  // namespace

TEST(MainLoop, PressRouting) {
  struct Case {
    int x, y, buttons;
    int left, right;
    int view_top;
  } cases[] = {
      {78 * 8, 22 * 16, 1, 1, 0, 0},    // last edit cell: the left tool
      {79 * 8, 22 * 16 + 15, 1, 0, 0, 378},  // column 79: the scroll bar
      {10 * 8, 5 * 16, 2, 0, 1, 0},     // right tool
      {10 * 8, 5 * 16, 3, 0, 0, 0},     // both buttons: nothing
      {79 * 8, 5 * 16, 2, 0, 0, 0},     // right press on the scroll bar: nothing
  };
  for (const Case& c : cases) {
    g_left_calls = g_right_calls = 0;
    // Script: start, move, press, let the loop see it, release.
    std::string script = "poll 10\nto " + std::to_string(c.x) + " " + std::to_string(c.y) +
                         "\npoll 10\nbuttons " + std::to_string(c.buttons) + "\npoll 8\nbuttons 0\npoll 20\n";
    // The recorders are bound once start-up has run; start-up keeps editor's tools.
    std::string dir = test::temp_dir();
    std::string path = test::write_file(dir + "/s.txt", script);
    core::reset_all_state();
    pc::reset();
    editor.button1_tool = record_left;
    editor.button2_tool = record_right;
    // Run the editor directly so the bound recorders survive (zeb_main resets state).
    struct Restore {
      ~Restore() { pc::set_front_end(nullptr); }
    } restore;
    std::string err;
    auto fe = pc::open_script(path, err);
    ASSERT_TRUE(fe) << err;
    pc::set_front_end(fe.get());
    try {
      run_editor("/tmp/zeb");
    } catch (const pc::ScriptEnded&) {
    }
    EXPECT_EQ(g_left_calls > 0, c.left > 0) << c.x << "," << c.y;
    EXPECT_EQ(g_right_calls > 0, c.right > 0) << c.x << "," << c.y;
    EXPECT_EQ(canvas.view_top, c.view_top) << c.x << "," << c.y;
  }
}
