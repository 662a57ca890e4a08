#include "files/ansi_colours.h"

#include "files/ansi_writer.h"
#include "pc/machine.h"

int nearest_text_colour(int r, int g, int b) {
  int best = 0;
  long best_d = -1;
  for (int c = 0; c < 16; ++c) {
    const int dr = r - pc::dac_to_8bit(pc::ega_palette[c][0]);
    const int dg = g - pc::dac_to_8bit(pc::ega_palette[c][1]);
    const int db = b - pc::dac_to_8bit(pc::ega_palette[c][2]);
    const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

int xterm_text_colour(int index) {
  if (index < 16) return (index & 8) | (colour_digits[index & 7] - '0');
  if (index < 232) {
    static const int kLevel[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return nearest_text_colour(kLevel[i / 36], kLevel[i / 6 % 6], kLevel[i % 6]);
  }
  const int grey = 8 + 10 * (index - 232);
  return nearest_text_colour(grey, grey, grey);
}
