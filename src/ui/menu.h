// The menu bar on row 0 and its pull-down menus.
#pragma once
#include <cstdint>

#include "core/main_loop.h"  // ToolProc

constexpr int MENU_COUNT = 7;
constexpr int MENU_ITEMS = 16;
constexpr int MENU_LABEL = 20;
constexpr std::uint8_t NO_MARK = 0xFF;

// How a menu treats a release on one of its items (see run_menu).
constexpr std::uint8_t MENU_COMMANDS = 0;  // items run their command
constexpr std::uint8_t MENU_INDEXED = 1;   // the menu's action gets the item index
constexpr std::uint8_t MENU_TOOLS = 3;     // the menu's action gets the item's ToolProc

struct MenuItem {
  char label[MENU_LABEL];  // "ENDMENU" ends the list
  void (*action)();        // a command, or the ToolProc the item stands for
};

union MenuAction {
  void (*command)();                  // kind 0: a menu without items
  void (*indexed)(std::uint16_t);     // kind 1
  void (*bind)(ToolProc);             // kind 3
};

struct Menu {
  std::uint8_t mark;  // item shown with an 'x', NO_MARK for none
  char title[MENU_LABEL];
  std::uint8_t kind;
  MenuAction action;
  MenuItem items[MENU_ITEMS];
};

struct MenuBar {
  Menu menus[MENU_COUNT];             // the menu table; only the marks change
  std::int8_t menu_bar_map[80];       // menu whose title covers the column, -1 elsewhere
  // The open menu's geometry (measure_menu).
  int left, right, count, w;
};

extern MenuBar menu_bar;

void draw_menu_bar();
void run_menu();
void bind_button1(ToolProc tool);
void bind_button2(ToolProc tool);

int title_column(int i);
void draw_menu_title(int i, std::uint8_t attr);
void measure_menu(int i);
void draw_menu_items(int i, int sel);
