#include "core/text_entry.h"

#include <cstring>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "files/ansi_writer.h"
#include "files/file_commands.h"
#include "pc/keytable.h"
#include "platform/console.h"
#include "tools/select.h"
#include "tools/undo.h"
#include "ui/dialog.h"

TextEntry text_entry;
// Typed by F1 to F10: shades, blocks, halves, a square and a dot.
const std::uint8_t fkey_chars[10] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE, 0xF9};

static void reset_text_entry() { std::memset(&text_entry, 0, sizeof text_entry); }
ZEB_REGISTER_RESET(reset_text_entry);

namespace {

using pc::SCAN_BACKSPACE;
using pc::SCAN_DOWN;
using pc::SCAN_ENTER;
using pc::SCAN_ESC;
using pc::SCAN_F1;
using pc::SCAN_F10;
using pc::SCAN_LEFT;
using pc::SCAN_RIGHT;
using pc::SCAN_UP;
// Undo and Redo from the keyboard; none of these keys types anything. Redo
// has a Ctrl key too, which every terminal sends as it is.
constexpr std::uint16_t KEY_CTRL_Z = 0x2C1A;
constexpr std::uint16_t KEY_ALT_Z = 0x2C00;
constexpr std::uint16_t KEY_CTRL_Y = 0x1519;
// File commands from the keyboard. Ctrl+S and Ctrl+O typed their control
// glyphs before; Alt and the keypad's digits type those now. Ctrl+Shift+S
// gives Ctrl+S's word, so Shift is asked; F12 stands in where a terminal
// cannot tell Shift.
constexpr std::uint16_t KEY_CTRL_S = 0x1F13;
constexpr std::uint16_t KEY_CTRL_O = 0x180F;
constexpr std::uint16_t KEY_F12 = 0x8600;
// PgUp and PgDn move the view; neither typed anything before.
constexpr std::uint16_t KEY_PGUP = 0x4900;
constexpr std::uint16_t KEY_PGDN = 0x5100;

// A run of typing is one undo step of its own: the first key of a run that
// changes the picture takes a snapshot. Anything else that takes one, an
// Undo or Redo, or a scroll of the view (the snapshot holds the shown rows
// only) ends the run.
void begin_typing_step() {
  if (text_entry.run_open && text_entry.run_changes == undo.changes && text_entry.run_top == canvas.view_top)
    return;
  take_undo_snapshot();
  text_entry.run_open = true;
  text_entry.run_changes = undo.changes;
  text_entry.run_top = canvas.view_top;
}

void type_at_cursor(std::uint8_t ch) {
  begin_typing_step();
  put_cell(ch, canvas.current_attr, text_entry.cursor_col,
           static_cast<std::int16_t>(text_entry.cursor_row + 1));
  ++text_entry.cursor_col;
}

}  // namespace

void type_key() {
  if (selection.sel_left != -1) redraw_screen();
  const std::uint16_t k = read_key();
  const std::uint8_t s = static_cast<std::uint8_t>(k >> 8);
  const std::uint8_t c = static_cast<std::uint8_t>(k & 0xFF);
  // Before write_through is set: these repaint the screen.
  if (k == KEY_TOGGLE_ICE) {  // a display setting: the picture stays as it is
    toggle_ice_command();
    return;
  }
  if (k == KEY_PGUP || k == KEY_PGDN) {
    scroll_view_by(k == KEY_PGUP ? -PAGE_ROWS : PAGE_ROWS);
    return;
  }
  if (k == KEY_VIEW_RIGHT || k == KEY_VIEW_LEFT) {
    shift_view_to(k == KEY_VIEW_RIGHT ? MAX_VIEW_LEFT : 0);
    return;
  }
  if (k == KEY_CTRL_S || k == KEY_F12) {
    if (k == KEY_F12 || shift_held()) prompt_save_as();
    else save_command();
    return;
  }
  if (k == KEY_CTRL_O) {
    load_command();
    return;
  }
  if (k == KEY_CTRL_Z) {
    undo_command();
    return;
  }
  if (k == KEY_ALT_Z || k == KEY_CTRL_Y) {
    redo_command();
    return;
  }
  mouse_call(MOUSE_HIDE);
  canvas.write_through = 1;
  // The scan code decides first: these keys never type their character.
  if (s == SCAN_ESC) {
    editor.quit_requested = 1;
  } else if (s == SCAN_BACKSPACE) {
    --text_entry.cursor_col;
    if (text_entry.cursor_col != -1) begin_typing_step();
    if (text_entry.cursor_col != -1)
      put_cell(0x20, canvas.current_attr, text_entry.cursor_col,
               static_cast<std::int16_t>(text_entry.cursor_row + 1));
  } else if (s == SCAN_ENTER) {
    ++text_entry.cursor_row;
    text_entry.cursor_col = 0;
  } else if (s >= SCAN_F1 && s <= SCAN_F10) {
    type_at_cursor(fkey_chars[s - SCAN_F1]);
  } else if (s == SCAN_UP) {
    --text_entry.cursor_row;
  } else if (s == SCAN_LEFT) {
    --text_entry.cursor_col;
  } else if (s == SCAN_RIGHT) {
    ++text_entry.cursor_col;
  } else if (s == SCAN_DOWN) {
    ++text_entry.cursor_row;
  } else if (c != 0 && ansi_can_hold(c)) {
    type_at_cursor(c);
  }
  canvas.write_through = 0;
  mouse_call(MOUSE_SHOW);
  if (text_entry.cursor_col == EDIT_LAST_COL + 1) {
    text_entry.cursor_col = 0;
    ++text_entry.cursor_row;
  }
  if (text_entry.cursor_row == EDIT_ROWS) text_entry.cursor_row = EDIT_ROWS - 1;
  if (text_entry.cursor_row < 0) text_entry.cursor_row = 0;
  if (text_entry.cursor_col < 0) text_entry.cursor_col = 0;
  set_cursor(text_entry.cursor_col, static_cast<std::int16_t>(text_entry.cursor_row + 1));
}
