// STUB: inert until the menus and dialogs are built. The confirmation says
// yes so that Esc still ends the program. Replace this file.
#include "files/file_commands.h"
#include "platform/mouse.h"
#include "ui/dialog.h"
#include "ui/file_picker.h"
#include "ui/menu.h"

FilePicker picker;

void draw_menu_bar() {}
void run_menu() { wait_release(); }
void message_box(const char*) {}
int confirm(const char*) { return 1; }
void prompt_save_as() {}
void read_directory(int) { picker.entry_count = 0; }
int file_picker(int) { return 0; }
void new_command() {}
void load_command() {}
void save_command() {}
void save_ascii_command() {}
void save_binary_command() {}
void load_binary_command() {}
void shell_command() {}
void exit_command() {}
