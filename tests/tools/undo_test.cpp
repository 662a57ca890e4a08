// The undo history: strokes, fills, Cut and Paste, scrolling, Undo and Redo
// through the whole editor, checked after every step against a model that
// keeps whole copies of the Canvas; the bound of the history; and the new
// history that Load, Load from Binary and New start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "platform/mouse.h"
#include "support/run.h"
#include "tools/undo.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::key;

namespace {

using Picture = std::vector<std::uint8_t>;

Picture picture() { return Picture(canvas.canvas, canvas.canvas + CANVAS_BYTES); }

// Menu titles and items.
constexpr int FILE_MENU = 6, EDIT = 13, BUTTON1 = 19, BUTTON2 = 28;
constexpr int UNDO_ITEM = 1, CUT_ITEM = 2, PASTE_ITEM = 4, REDO_ITEM = 6;
constexpr int DRAW_ITEM = 1, FILL_ITEM = 2, LINE_ITEM = 3, SELECT_ITEM = 7;

std::string menu(int title, int item) { return "poll 10\n" + choose(title, title, item); }

// The pointer on half-cell (hx, hy) of the screen (edit area: hy >= 2).
std::string half(int hx, int hy) {
  return "to " + std::to_string(hx * 4 + 1) + " " + std::to_string(hy * 8 + 1) + "\npoll 20\n";
}

std::string drag(int hx0, int hy0, int hx1, int hy1, int buttons = 1) {
  return "poll 10\n" + half(hx0, hy0) + "buttons " + std::to_string(buttons) + "\npoll 20\n" +
         half((hx0 + hx1) / 2, (hy0 + hy1) / 2) + half(hx1, hy1) + "buttons 0\npoll 20\nto 600 340\npoll 20\n";
}

// What a step does to the history, as the model sees it.
enum class Kind {
  Edit,  // takes a snapshot and changes the picture
  Keep,  // changes neither the picture nor the history (scrolling, a colour)
  Type,  // changes the picture without a snapshot
  Undo,
  Redo,
};

struct Step {
  Kind kind;
  std::string script;
};

// The steps, each a piece of script for the running editor.
Step stroke(int hx0, int hy0, int hx1, int hy1) { return {Kind::Edit, drag(hx0, hy0, hx1, hy1)}; }
Step line(int hx0, int hy0, int hx1, int hy1) {
  return {Kind::Edit, menu(BUTTON1, LINE_ITEM) + drag(hx0, hy0, hx1, hy1) + menu(BUTTON1, DRAW_ITEM)};
}
Step fill(int hx, int hy) { return {Kind::Edit, menu(BUTTON2, FILL_ITEM) + drag(hx, hy, hx, hy, 2)}; }
// Marks screen cells (c0, r0)-(c1, r1) with Select and cuts them.
Step cut(int c0, int r0, int c1, int r1) {
  return {Kind::Edit, menu(BUTTON1, SELECT_ITEM) + drag(c0 * 2, r0 * 2, c1 * 2, r1 * 2) + menu(EDIT, CUT_ITEM) +
                          menu(BUTTON1, DRAW_ITEM)};
}
// Paste, placed with its top left corner on screen cell (col, row).
Step paste(int col, int row) {
  return {Kind::Edit, menu(EDIT, PASTE_ITEM) + "poll 30\n" + at(col, row) + "buttons 1\npoll 5\nbuttons 0\npoll 60\n"};
}
// A press on the scroll bar at screen row `row`.
Step scroll(int row) { return {Kind::Keep, at(79, row) + "buttons 1\npoll 40\nbuttons 0\npoll 40\nto 600 340\npoll 20\n"}; }
// Foreground colour k from the colour row.
Step colour(int k) { return {Kind::Keep, at(k * 5 + 2, 24) + "buttons 1\npoll 20\nbuttons 0\npoll 20\nto 600 340\npoll 20\n"}; }
Step type(const std::string& text) { return {Kind::Type, "poll 10\ntype " + text + "\npoll 30\n"}; }
const Step kUndoKey = {Kind::Undo, key("0x2C1A")};  // Ctrl+Z
const Step kUndoMenu = {Kind::Undo, menu(EDIT, UNDO_ITEM)};
const Step kRedo = {Kind::Redo, key("0x2C00")};  // Alt+Z
const Step kRedoCtrlY = {Kind::Redo, key("0x1519")};
const Step kRedoMenu = {Kind::Redo, menu(EDIT, REDO_ITEM)};

// The model: the picture, and whole copies of it from before every step that
// is done and from the moment every undone step was undone.
struct Model {
  Picture now;
  std::deque<Picture> done, undone;
};

// Runs the editor on the first n steps.
Picture after(const std::vector<Step>& steps, std::size_t n) {
  std::string script = "poll 10\n";
  for (std::size_t i = 0; i < n; ++i) script += steps[i].script;
  EXPECT_EQ(test::play(script), test::Ended::script);
  return picture();
}

// The edit area shows the Canvas rows in view, apart from the drawn pointer.
bool screen_shows_canvas() {
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      if (c >= pointer.col && c <= pointer.col + 1 && r >= pointer.row && r <= pointer.row + 1) continue;
      const std::uint8_t* cell = canvas_cell(c, canvas.view_top + r - 1);
      if (test::screen_char(c, r) != cell[0] || test::screen_attr(c, r) != cell[1]) return false;
    }
  return true;
}

struct Sequence {
  const char* what;
  std::vector<Step> steps;
};

TEST(UndoHistory, MatchesTheModelAfterEveryStep) {
  const Sequence sequences[] = {
      {"strokes walked back past the start and redone past the end",
       {colour(12), stroke(10, 4, 60, 10), colour(10), stroke(20, 20, 30, 40), colour(14), stroke(5, 30, 100, 30),
        kUndoKey, kUndoKey, kRedo, kUndoMenu, kUndoKey, kUndoKey, kUndoKey, kRedo, kRedo, kRedo, kRedo, kUndoKey}},
      {"scrolling between the steps",
       {colour(12), stroke(10, 4, 60, 10), scroll(8), colour(9), stroke(20, 20, 30, 40), scroll(15), fill(80, 20),
        kUndoKey, kUndoKey, scroll(1), kRedo, kUndoKey, kUndoKey, kRedo, scroll(20), kRedo, kRedo, kUndoMenu}},
      {"fills over fills; a new step drops what could be redone",
       {colour(1), fill(40, 20), colour(14), stroke(10, 10, 90, 10), colour(4), fill(40, 4), kUndoKey, kUndoKey,
        colour(2), stroke(50, 30, 50, 40), kRedo, kUndoKey, kUndoKey, kUndoKey, kRedo}},
      {"Cut and Paste",
       {colour(11), fill(20, 20), colour(5), stroke(10, 6, 50, 12), cut(4, 2, 20, 5), paste(40, 10), scroll(12),
        paste(10, 15), kUndoKey, kUndoKey, kUndoKey, kRedo, kRedo, kRedo, kUndoMenu, scroll(1), kUndoKey,
        paste(60, 2), kRedo, kUndoKey}},
      {"Redo by Ctrl+Y and from the menu as by Alt+Z",
       {colour(12), stroke(10, 4, 60, 10), colour(10), stroke(20, 20, 30, 40), kUndoKey, kUndoKey, kRedoCtrlY,
        kRedoMenu, kRedoMenu, kUndoKey, kRedoCtrlY}},
      {"Line after an Undo rubber-bands over its own press",
       {colour(13), stroke(10, 4, 60, 10), stroke(20, 20, 30, 40), kUndoKey, line(0, 6, 120, 30), kUndoKey,
        kUndoKey, kRedo, kRedo, kRedo}},
      {"typing with the strokes",
       {stroke(10, 10, 60, 10), type("hi"), kUndoKey, kRedo, type("yo"), kUndoKey, type("x"), kRedo, kUndoKey,
        kUndoKey, kRedo}},
  };
  for (const Sequence& seq : sequences) {
    SCOPED_TRACE(seq.what);
    Model m{after(seq.steps, 0), {}, {}};
    for (std::size_t i = 0; i < seq.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Picture got = after(seq.steps, i + 1);
      switch (seq.steps[i].kind) {
        case Kind::Edit:
        case Kind::Type:  // a run of typing is a step of its own
          ASSERT_NE(got, m.now) << "the step changed nothing";
          m.done.push_back(m.now);
          m.undone.clear();
          m.now = got;
          break;
        case Kind::Keep: break;
        case Kind::Undo:
          if (m.done.empty()) break;
          m.undone.push_back(m.now);
          m.now = m.done.back();
          m.done.pop_back();
          break;
        case Kind::Redo:
          if (m.undone.empty()) break;
          m.done.push_back(m.now);
          m.now = m.undone.back();
          m.undone.pop_back();
          break;
      }
      ASSERT_TRUE(got == m.now);
      ASSERT_TRUE(screen_shows_canvas());
    }
  }
}

// Step i of a long run writes i into the top left cells.
void mark(int i) {
  canvas_cell(0, 0)[0] = static_cast<std::uint8_t>(i & 0xFF);
  canvas_cell(1, 0)[0] = static_cast<std::uint8_t>(i >> 8);
}
int marked() { return canvas_cell(0, 0)[0] | canvas_cell(1, 0)[0] << 8; }

// The history keeps the last 1000 steps: Undo goes back through them all and
// then stops, Redo comes forward through them all and then stops.
TEST(UndoHistory, KeepsTheLast1000Steps) {
  core::reset_all_state();
  const int steps = 1234;
  for (int i = 0; i < steps; ++i) {
    take_undo_snapshot();
    mark(i);
  }
  for (int i = steps - 1; i >= steps - 1000; --i) {
    undo_command();
    ASSERT_EQ(marked(), i - 1);
  }
  const Picture oldest = picture();
  undo_command();
  EXPECT_TRUE(picture() == oldest) << "an Undo past the oldest step changed the picture";
  for (int i = steps - 1000; i < steps; ++i) {
    redo_command();
    ASSERT_EQ(marked(), i);
  }
  const Picture newest = picture();
  redo_command();
  EXPECT_TRUE(picture() == newest);
}

// An Undo after scrolling writes the rows back where they were taken, and
// Redo puts back what those rows held, leaving the rows now shown alone.
TEST(UndoHistory, UndoAndRedoWorkOnTheRowsOfTheSnapshot) {
  core::reset_all_state();
  canvas.view_top = 50;
  canvas_cell(3, 60)[0] = 'A';
  take_undo_snapshot();
  canvas_cell(3, 60)[0] = 'B';
  canvas.view_top = 300;
  canvas_cell(3, 310)[0] = 'C';
  undo_command();
  EXPECT_EQ(canvas_cell(3, 60)[0], 'A');
  EXPECT_EQ(canvas_cell(3, 310)[0], 'C');
  restore_undo_snapshot();  // the rubber band's: nothing once its step is undone
  EXPECT_EQ(canvas_cell(3, 60)[0], 'A');
  redo_command();
  EXPECT_EQ(canvas_cell(3, 60)[0], 'B');
  EXPECT_EQ(canvas_cell(3, 310)[0], 'C');
  EXPECT_EQ(canvas.view_top, 300);
}

// File menu items.
constexpr int NEW_ITEM = 1, LOAD_ITEM = 2, SAVE_ITEM = 3, LOAD_BINARY_ITEM = 7;

// Picker entries are ".", "..", then the names in order: a.ans, b.ans, b.bin.
std::string pick(int entry) { return uitest::click(3 + 15 * (entry % 5) + 1, 4 + entry / 5); }

// After Load, Load from Binary and New there is nothing to undo or redo:
// neither the snapshot of the old picture nor a step undone before.
TEST(UndoHistory, LoadAndNewStartAFreshHistory) {
  uitest::WorkDir w;
  test::write_file(w / "a.ans", "\x1b[1;33mfirst picture, first row\r\nand its second\r\n");
  test::write_file(w / "b.ans", "\x1b[0;36msecond picture\r\n");
  Picture bin(CANVAS_ROW_BYTES * 3);
  for (std::size_t i = 0; i < bin.size(); i += 2) bin[i] = 'b', bin[i + 1] = 0x1A;
  test::write_file(w / "b.bin", std::string(bin.begin(), bin.end()));
  // a.ans is loaded and drawn over twice, one stroke undone, the picture saved,
  // so that no question comes between it and the next picture.
  const std::string drawn = "poll 10\n" + menu(FILE_MENU, LOAD_ITEM) + pick(2) + drag(0, 2, 60, 2) +
                            drag(0, 4, 60, 4) + key("0x2C1A") + menu(FILE_MENU, SAVE_ITEM);
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"Load", menu(FILE_MENU, LOAD_ITEM) + pick(3)},
      {"Load from Binary", menu(FILE_MENU, LOAD_BINARY_ITEM) + pick(4)},
      {"New", menu(FILE_MENU, NEW_ITEM) + key("y")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(test::play(drawn + c.script + "poll 20\n"), test::Ended::script);
    const Picture loaded = picture();
    ASSERT_NE(canvas_cell(0, 0)[0], 'f') << "the first picture is still there";
    for (const std::string& after : {key("0x2C1A"), menu(EDIT, UNDO_ITEM), key("0x2C00")}) {
      ASSERT_EQ(test::play(drawn + c.script + "poll 20\n" + after + "poll 20\n"), test::Ended::script);
      EXPECT_TRUE(picture() == loaded);
    }
  }
}

}  // namespace
