// Start-up, the main loop with its routing of clicks and keys, and shutdown.
#pragma once
#include <cstdint>

#include "core/canvas.h"

using ToolProc = void (*)();

struct EditorState {
  std::int16_t quit_requested;
  ToolProc button1_tool;
  ToolProc button2_tool;
  char program_dir[180];
};

extern EditorState editor;

// Runs the editor on the PC stand-in until the user quits; the front end
// must be set. program_path is the running executable's path; start_file,
// when given, is loaded at start as Load does (a file that cannot be read
// gives the empty picture under that name, so that Save creates it).
void run_editor(const char* program_path, const char* start_file = nullptr);

void start_up(const char* program_path);
void main_loop_pass();
void shut_down();
void reset_picture();
void scroll_drag();
// Moves the view by rows (negative: up), held to 0..MAX_VIEW_TOP, as a move
// of the scroll bar does: Shade Select ends and the screen is redrawn.
// The mouse wheel moves it by WHEEL_ROWS a step, PgUp and PgDn by PAGE_ROWS.
constexpr int WHEEL_ROWS = 3;
constexpr int PAGE_ROWS = EDIT_ROWS;  // a page is the edit area's height
void scroll_view_by(int rows);
// Puts the view's left edge on Canvas column left, held to 0..MAX_VIEW_LEFT:
// the edit area then shows columns left to left + 78. Shade Select ends and
// the screen is redrawn, as for a scroll. Ctrl+Right shows the last column,
// Ctrl+Left the first again.
constexpr std::uint16_t KEY_VIEW_RIGHT = 0x7400;
constexpr std::uint16_t KEY_VIEW_LEFT = 0x7300;
void shift_view_to(int left);
// program_dir := the directory part of path (the whole path when it has no separator).
void set_program_dir(const char* path);
