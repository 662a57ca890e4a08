/*
 * Holds the table of titles and pull-downs, paints them, and follows a menu from the press on its
 * title to the release. draw_menu_bar fills the column map that run_menu reads to find the menu
 * under the pointer, so the bar has to be drawn first. measure_menu then puts the open menu's
 * geometry into menu_bar, where the drawing and the hit test read it. The release runs a command,
 * or binds a tool to a button and moves the mark, according to the menu's kind.
 */
#include "ui/menu.h"

#include <cstdio>
#include <cstring>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "files/file_commands.h"
#include "files/optimiser.h"
#include "platform/console.h"
#include "tools/clipboard.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "tools/undo.h"
#include "ui/dialog.h"
#include "ui/picture_info.h"
#include "viewers/help.h"
#include "viewers/overview.h"

MenuBar menu_bar;

namespace {

constexpr MenuItem END = {"ENDMENU", nullptr};

// One list for both button menus, so an item index stands for the same tool in either.
#define ZEB_TOOL_ITEMS                                                                   \
  {{"Draw", draw_tool},     {"Fill", fill_tool},           {"Line", line_tool},          \
   {"Box", box_tool},       {"Attribute", attribute_tool}, {"Cursor Position", cursor_tool}, \
   {"Select", select_tool}, {"Shade Select", shade_select_tool}, END}

// A menu whose list starts with END has no pull-down: a release on its title runs the menu's own
// command. The marks start on Draw for Button1 and Fill for Button2.
const Menu kStartMenus[MENU_COUNT] = {
    {NO_MARK, "[\xFE]", MENU_COMMANDS, {.command = exit_command}, {END}},
    {NO_MARK,
     "File",
     MENU_COMMANDS,
     {.command = nullptr},
     {{"New", new_command},
      {"Load", load_command},
      {"Save", save_command},
      {"Save As", prompt_save_as},
      {"Save to ASCII", save_ascii_command},
      {"Save to Binary", save_binary_command},
      {"Load from Binary", load_binary_command},
      {"Shell to DOS", shell_command},
      {"Optimize ANSIs...", optimize_command},
      {"Exit", exit_command},
      {"Picture info...", picture_info_command},
      END}},
    {NO_MARK,
     "Edit",
     MENU_COMMANDS,
     {.command = nullptr},
     {{"Undo", undo_command},
      {"Cut", cut_command},
      {"Copy", copy_command},
      {"Paste", paste_command},
      {"Impose", impose_command},
      {"Redo  Ctrl+Y Alt+Z", redo_command},
      {"iCE colours  Alt+I", toggle_ice_command},
      END}},
    {0, "Button1", MENU_TOOLS, {.bind = bind_button1}, ZEB_TOOL_ITEMS},
    {1, "Button2", MENU_TOOLS, {.bind = bind_button2}, ZEB_TOOL_ITEMS},
    {NO_MARK, "VGA View", MENU_COMMANDS, {.command = vga_view_command}, {END}},
    {0, "Help", MENU_COMMANDS, {.command = help_command}, {END}},
};

#undef ZEB_TOOL_ITEMS

void reset_menu_bar() {
  std::memcpy(menu_bar.menus, kStartMenus, sizeof menu_bar.menus);
  // Bytes of 0xFF read back as -1, so no column opens a menu until draw_menu_bar has filled the
  // map.
  std::memset(menu_bar.menu_bar_map, -1, sizeof menu_bar.menu_bar_map);
  menu_bar.left = menu_bar.right = menu_bar.count = menu_bar.w = 0;
}
ZEB_REGISTER_RESET(reset_menu_bar);

// Border pairs (left, right) of a pull-down's rows.
constexpr int BORDER_TOP = 0, BORDER_MIDDLE = 1, BORDER_LAST = 2;
constexpr std::uint8_t kBorders[3][2] = {{0xDA, 0xBF}, {0xB3, 0xB3}, {0xC0, 0xD9}};

// Counts at most 19 characters, the same cut snprintf makes when the title is drawn, so widths and
// text agree.
int title_length(int i) {
  return static_cast<int>(strnlen(menu_bar.menus[i].title, MENU_LABEL - 1));
}

int label_length(const MenuItem& item) {
  return static_cast<int>(strnlen(item.label, MENU_LABEL - 1));
}

bool is_end(const MenuItem& item) {
  return std::strncmp(item.label, "ENDMENU", MENU_LABEL) == 0;
}

// Lays out a row as border, mark, label padded to w, blank, border. With left 5 and w 17 the
// borders stand in columns 5 and 25 and the label starts in column 7. Item j goes on row j + 1,
// below the bar.
void draw_menu_item(int w, int border, int i, int j, std::uint8_t frame_attr, std::uint8_t text_attr) {
  const Menu& m = menu_bar.menus[i];
  const int left = menu_bar.left;
  const auto row = static_cast<std::int16_t>(j + 1);
  put_cell(kBorders[border][0], frame_attr, static_cast<std::int16_t>(left), row);
  char text[2 * MENU_LABEL + 8];
  char label[MENU_LABEL];
  std::snprintf(label, sizeof label, "%s", m.items[j].label);
  // NO_MARK is 255 and j stays below MENU_ITEMS, so a menu without a mark shows no x.
  if (m.mark == j)
    std::snprintf(text, sizeof text, "%c%-*s ", 'x', w, label);
  else
    std::snprintf(text, sizeof text, " %-*s ", w, label);
  write_text(text_attr, text, static_cast<std::int16_t>(left + 1), row);
  put_cell(kBorders[border][1], frame_attr, static_cast<std::int16_t>(left + w + 3), row);
}

// The column just right of the border counts as part of the item. With a count of 0 no row passes.
bool over_items(int col, int row) {
  return col >= menu_bar.left && col <= menu_bar.right && row >= 1 && row <= menu_bar.count;
}

}  // namespace

// A title takes its length and a blank on either side: the first is 3 long and takes 5 columns, so
// File starts in column 5 and Edit in column 11.
int title_column(int i) {
  int x = 0;
  for (int k = 0; k < i; ++k) x += title_length(k) + 2;
  return x;
}

void draw_menu_title(int i, std::uint8_t attr) {
  const auto x = static_cast<std::int16_t>(title_column(i));
  char title[MENU_LABEL];
  std::snprintf(title, sizeof title, "%s", menu_bar.menus[i].title);
  put_cell(0x20, attr, x, 0);
  write_text(attr, title, static_cast<std::int16_t>(x + 1), 0);
  put_cell(0x20, attr, static_cast<std::int16_t>(x + 1 + title_length(i)), 0);
}

void draw_menu_bar() {
  fill_row(ATTR_MENU_BAR, 0);
  std::memset(menu_bar.menu_bar_map, -1, sizeof menu_bar.menu_bar_map);
  for (int i = 0; i < MENU_COUNT; ++i) {
    draw_menu_title(i, ATTR_MENU_BAR);
    const int x = title_column(i);
    // The blanks beside a title stay -1, so a press there opens nothing. The bound of 80 keeps the
    // writes inside the map.
    for (int c = x + 1; c <= x + title_length(i) && c < 80; ++c)
      menu_bar.menu_bar_map[c] = static_cast<std::int8_t>(i);
  }
}

// Has to run before draw_menu_items and over_items, which use its results. For File it finds 11
// items, the widest 17 characters, so left is 5 and right is 5 + 17 + 4 = 26.
void measure_menu(int i) {
  const Menu& m = menu_bar.menus[i];
  int count = 0, w = 0;
  while (count < MENU_ITEMS && !is_end(m.items[count])) {
    if (label_length(m.items[count]) > w) w = label_length(m.items[count]);
    ++count;
  }
  menu_bar.count = count;
  menu_bar.left = title_column(i);
  // Without items, right comes to left + title length + 2, one column past the title's closing
  // blank.
  menu_bar.w = count == 0 ? title_length(i) - 2 : w;
  menu_bar.right = menu_bar.left + menu_bar.w + 4;
}

void draw_menu_items(int i, int sel) {
  const int count = menu_bar.count;
  for (int j = 0; j < count; ++j) {
    int border = BORDER_MIDDLE;
    if (j == 0)
      border = BORDER_TOP;
    else if (j == count - 1)
      border = BORDER_LAST;
    draw_menu_item(menu_bar.w, border, i, j, ATTR_OPEN_MENU, j == sel ? ATTR_MENU_BAR : ATTR_OPEN_MENU);
  }
}

void run_menu() {
  const int m = menu_bar.menu_bar_map[pointer.col];
  if (m < 0) return;
  measure_menu(m);
  hide_cursor();
  mouse_call(MOUSE_HIDE);
  // The title, the pull-down and one column right of its border.
  const int slot = save_area(menu_bar.left, 0, menu_bar.right, menu_bar.count);
  draw_menu_title(m, ATTR_OPEN_MENU);
  int sel = 0;
  draw_menu_items(m, sel);
  mouse_call(MOUSE_SHOW);

  while (pointer.buttons != 0) {
    mouse_call(MOUSE_POLL);
    mouse_call(MOUSE_TRACK);
    // Redraws only when the row changes. Off the list sel keeps its last value, so the highlight
    // stays, but a release out there runs nothing.
    if (over_items(pointer.col, pointer.row) && pointer.row - 1 != sel) {
      sel = pointer.row - 1;
      mouse_call(MOUSE_HIDE);
      draw_menu_items(m, sel);
      mouse_call(MOUSE_SHOW);
    }
    if (pointer.row == 0) {
      const int other = menu_bar.menu_bar_map[pointer.col];
      // A -1 is a blank or bare part of the bar and leaves this menu open.
      if (other != -1 && other != m) {
        // The main loop opens the other menu, the button being still held.
        restore_area(slot);
        return;
      }
    }
  }
  // The covered area is put back before the action runs, so a command starts from the screen
  // without the menu.
  restore_area(slot);
  set_cursor(text_entry.cursor_col, static_cast<std::int16_t>(text_entry.cursor_row + 1));

  Menu& menu = menu_bar.menus[m];
  const int left = menu_bar.left, right = menu_bar.right, count = menu_bar.count;
  const bool inside = over_items(pointer.col, pointer.row);
  switch (menu.kind) {
    case MENU_COMMANDS:
      // This test and the next exclude each other: inside needs at least one item, the title's
      // command needs none.
      if (inside && menu.items[sel].action) menu.items[sel].action();
      if (pointer.col >= left && pointer.col <= right && pointer.row == 0 && count == 0 &&
          menu.action.command)
        menu.action.command();
      break;
    case MENU_INDEXED:
      if (inside) {
        if (menu.action.indexed) menu.action.indexed(static_cast<std::uint16_t>(sel));
        menu.mark = static_cast<std::uint8_t>(sel);
      }
      break;
    case MENU_TOOLS:
      if (inside) {
        // The bind functions set only the tool, so the mark is moved here; binding a tool by
        // another path leaves the mark where it was.
        if (menu.action.bind) menu.action.bind(menu.items[sel].action);
        menu.mark = static_cast<std::uint8_t>(sel);
      }
      break;
    default:
      break;
  }
}

void bind_button1(ToolProc tool) { editor.button1_tool = tool; }
void bind_button2(ToolProc tool) { editor.button2_tool = tool; }
