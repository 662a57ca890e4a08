// STUB: inert until the menus and dialogs are built. The confirmation says
// yes so that Esc still ends the program. Replace this file.
#include "platform/mouse.h"
#include "ui/dialog.h"
#include "ui/menu.h"

void draw_menu_bar() {}
void run_menu() { wait_release(); }
void message_box(const char*) {}
int confirm(const char*) { return 1; }
