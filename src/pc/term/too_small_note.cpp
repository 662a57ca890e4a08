/*
 * Builds the bytes for a two-line note: reset and clear the screen, then place each piece of text
 * with its own cursor move. One row counter runs through both lines, so broken pieces push later
 * text down and whatever passes the last row is dropped.
 */
#include "pc/term/too_small_note.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pc::term {

void append_too_small_note(int cols, int rows, int need_cols, int need_rows, std::string& out) {
  char line1[96], line2[96];
  std::snprintf(line1, sizeof line1, "ZEB needs a terminal of at least %d x %d characters.", need_cols,
                need_rows);
  std::snprintf(line2, sizeof line2, "This one is %d x %d: please make the window larger.", cols, rows);
  out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const char* lines[2] = {line1, line2};
  int top = std::max(0, rows / 2 - 1);
  for (int i = 0; i < 2; ++i) {
    std::string s = lines[i];
    // Narrow terminals: break at spaces.
    std::vector<std::string> parts;
    while (static_cast<int>(s.size()) > cols && cols > 0) {
      // A space at index cols counts too, so a piece may fill the whole width; without one the
      // text is cut at cols.
      std::size_t cut = s.rfind(' ', static_cast<std::size_t>(cols));
      if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(cols);
      parts.push_back(s.substr(0, cut));
      s = s.substr(cut == s.size() ? cut : cut + (s[cut] == ' ' ? 1 : 0));
    }
    parts.push_back(s);
    for (const std::string& p : parts) {
      if (top >= rows) break;
      int col = std::max(0, (cols - static_cast<int>(p.size())) / 2);
      char pos[32];
      std::snprintf(pos, sizeof pos, "\x1b[%d;%dH", top + 1, col + 1);
      out += pos;
      out += p;
      ++top;
    }
  }
}

}  // namespace pc::term
