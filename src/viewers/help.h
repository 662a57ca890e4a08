// The help viewer: the help file beside the program, scrolled with the pointer.
#pragma once
#include <cstdint>

constexpr int HELP_LINE_BYTES = 160;  // 80 cells: character, attribute
constexpr int HELP_PAGE_BYTES = 22 * HELP_LINE_BYTES;

struct HelpState {
  std::uint8_t help_page[HELP_PAGE_BYTES];  // the lines on the screen
  // Where the help file is looked for after the program's own directory (the
  // installed share directory); a test may point it elsewhere.
  char share_dir[256];
};

extern HelpState help;

void help_command();
void draw_help_page();
