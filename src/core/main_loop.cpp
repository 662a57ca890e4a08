#include "core/main_loop.h"

#include <cstring>

#include "core/canvas.h"
#include "core/palette_rows.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "files/file_commands.h"
#include "files/sauce.h"
#include "files/save_questions.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "tools/block_engine.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/undo.h"
#include "ui/menu.h"

EditorState editor;

static void reset_editor() {
  std::memset(&editor, 0, sizeof editor);
  // The tools are called without a null check, so both need a value after the memset.
  editor.button1_tool = draw_tool;
  editor.button2_tool = fill_tool;
}
ZEB_REGISTER_RESET(reset_editor);

// The directory part of the program's path: everything before the last
// separator, or the whole path when there is none.
void set_program_dir(const char* path) {
  // "/usr/bin/zeb" gives "/usr/bin", and a bare "zeb" stays "zeb".
  const char* last = std::strrchr(path, '/');
  std::size_t n = last ? static_cast<std::size_t>(last - path) : std::strlen(path);
  if (n >= sizeof editor.program_dir) n = sizeof editor.program_dir - 1;
  std::memcpy(editor.program_dir, path, n);
  editor.program_dir[n] = '\0';
}

void reset_picture() {
  clear_canvas(0x0F);
  picture_sauce.present = false;  // a new picture has no SAUCE record yet
  set_file_name("untitled.ans");
  note_picture_named(false);
  canvas.view_top = 0;
  canvas.view_left = 0;
  redraw_screen();
}

void start_up(const char* program_path) {
  set_program_dir(program_path);
  note_start_directory();
  set_video_mode(3);
  build_pointer_shape();
  build_block_lookup();
  reset_picture();
  mouse_call(MOUSE_RESET);
  mouse_call(MOUSE_SHOW);
  redraw_screen();
}

void scroll_drag() {
  while (pointer.buttons == 1) {
    mouse_call(MOUSE_TRACK);
    show_position(0);
    // Maps pixel rows, 16 to a text row, onto the picture: y 16 gives 0 and y 184 gives 168 * 370
    // / 336 = 185. Results outside the range are left for scroll_view_by to clamp.
    const std::int32_t t = (static_cast<std::int32_t>(pointer.y) - 16) * 370 / ((EDIT_ROWS - 1) * 16);
    scroll_view_by(t - canvas.view_top);
  }
}

void scroll_view_by(int rows) {
  std::int32_t t = canvas.view_top + rows;
  if (t < 0) t = 0;
  if (t > MAX_VIEW_TOP) t = MAX_VIEW_TOP;
  // Returning here when the clamped position is unchanged keeps Shade Select alive and spares a
  // redraw on each turn of a drag held still.
  if (t == canvas.view_top) return;
  canvas.view_top = t;
  clear_shade();
  redraw_screen();
}

void shift_view_to(int left) {
  if (left < 0) left = 0;
  if (left > MAX_VIEW_LEFT) left = MAX_VIEW_LEFT;
  if (left == canvas.view_left) return;
  canvas.view_left = left;
  clear_shade();  // its region is tied to screen positions
  redraw_screen();
}

static bool in_edit_area() {
  return pointer.row >= 1 && pointer.row <= EDIT_ROWS && pointer.col <= EDIT_LAST_COL;
}

void main_loop_pass() {
  mouse_call(MOUSE_TRACK);
  mouse_call(MOUSE_POLL);
  if (const int steps = mouse_wheel()) scroll_view_by(steps * WHEEL_ROWS);
  // Whatever runs below (a key, a menu, a dialog, a tool, a click) may keep
  // the input a while; wheel steps turned meanwhile were not turned at the
  // view, and are dropped rather than scrolling it once that ends. Keys
  // typed while a menu, a viewer or a dialog was open were meant for it:
  // they are dropped too rather than typed into the picture.
  bool busy = false;
  if (key_ready()) {
    busy = true;
    type_key();
  }
  if (pointer.buttons != 0 && pointer.row == 0) {
    busy = true;
    run_menu();
    drop_typed_keys();
  }
  if (pointer.buttons == 1 && pointer.col == SCROLL_BAR_COL && pointer.row >= 1 && pointer.row <= EDIT_ROWS) {
    busy = true;
    scroll_drag();
  }
  if (pointer.buttons == 1 && in_edit_area()) {
    busy = true;
    take_undo_snapshot();
    redraw_screen();
    editor.button1_tool();
  }
  if (pointer.buttons == 2 && in_edit_area()) {
    busy = true;
    take_undo_snapshot();
    redraw_screen();
    editor.button2_tool();
  }
  if (pointer.row == 24 && (pointer.buttons == 1 || pointer.buttons == 2)) {
    busy = true;
    colour_click(pointer.buttons, pointer.col);
    wait_release();
  }
  if (pointer.buttons != 0 && pointer.row == 23 && pointer.col <= EDIT_LAST_COL) {
    busy = true;
    palette_click();
    build_block_lookup();
    wait_release();
  }
  show_position(0);
  update_changes_mark();
  if (pc::take_close_request()) editor.quit_requested = 1;
  if (editor.quit_requested == 1) {
    busy = true;
    // Changes no file holds: "Save changes to NAME?" instead.
    if (!picture_may_go(" Are you sure you wish to quit ZEB?")) editor.quit_requested = 0;
  }
  if (busy) mouse_wheel();
}

void shut_down() {
  mouse_call(MOUSE_HIDE);
  flush_pixels();
  // The call toggles, so without the test it would switch the mode on.
  if (keyboard.key_pointer_mode) toggle_key_pointer();
  set_video_mode(3);
}

void run_editor(const char* program_path, const char* start_file) {
  start_up(program_path);
  // Must follow start_up, whose reset_picture would wipe a loaded file.
  if (start_file) open_start_file(start_file);
  while (editor.quit_requested == 0) main_loop_pass();
  // Reached after a confirmed quit; an exception from an input query passes it by, and zeb_main
  // then removes the front end.
  shut_down();
}
