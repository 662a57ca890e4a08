// The menu bar and its pull-down menus.
#pragma once

void draw_menu_bar();
void run_menu();
