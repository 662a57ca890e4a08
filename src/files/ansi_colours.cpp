#include "files/ansi_colours.h"

#include <cstdint>

#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "pc/machine.h"

namespace {

AnsiReaderState& st = ansi_reader;

// The text colour (0-15) nearest to r, g, b (0-255 each) among the 16 as
// the editor shows them: the smallest sum of squared differences, the lower
// colour on a tie.
int nearest_text_colour(int r, int g, int b) {
  int best = 0;
  long best_d = -1;
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t rgb = pc::text_rgb(c);
    const int dr = r - static_cast<int>(rgb >> 16 & 0xFF);
    const int dg = g - static_cast<int>(rgb >> 8 & 0xFF);
    const int db = b - static_cast<int>(rgb & 0xFF);
    const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

// The text colour of xterm's colour index (0-255): 0-15 are the 16 colours
// in ANSI order, 16-231 the 6 x 6 x 6 cube, 232-255 the grey ramp.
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

// The text colour of an extended colour's parameters after 38 or 48 (5;N
// or 2;R;G;B), and in *used how many they are; -1 for a colour that is
// malformed (a part missing or above 255, or neither 5 nor 2 first).
int extended_colour(const int* params, int count, int* used) {
  if (count >= 2 && params[0] == 5 && params[1] <= 255) {
    *used = 2;
    return xterm_text_colour(params[1]);
  }
  if (count >= 4 && params[0] == 2 && params[1] <= 255 && params[2] <= 255 && params[3] <= 255) {
    *used = 4;
    return nearest_text_colour(params[1], params[2], params[3]);
  }
  return -1;
}

void set_foreground(int colour) {
  st.ansi_attr = static_cast<std::uint8_t>((st.ansi_attr & 0xF0) | colour);
}

// A background of the 16 colours: a bright one is bit 7 with the colour's
// lower three bits, as ESC[100-107m store it. A dark one clears bit 7 when
// that was a bright background, and leaves it when it is ESC[5m's blink:
// ESC[40-47m read as ever in a file that uses neither.
void set_background(int colour) {
  std::uint8_t& a = st.ansi_attr;
  a = static_cast<std::uint8_t>((a & ~0x70) | ((colour & 7) << 4));
  if (colour & 8) {
    a |= 0x80;
    st.bit7_is_background = st.bright_background_set = true;
  } else if (st.bit7_is_background) {
    a &= 0x7F;
    st.bit7_is_background = false;
  }
}

}  // namespace

void set_attributes(const int* params, int count) {
  static const int kReset[1] = {0};
  if (count == 0) {
    params = kReset;
    count = 1;
  }
  std::uint8_t& a = st.ansi_attr;
  for (int i = 0; i < count; ++i) {
    int p = params[i];
    if (p == 0) {
      a = 0x07;
      st.bit7_is_background = false;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
      st.blink_set = true;
      st.bit7_is_background = false;
    } else if (p == 7) {
      a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    } else if (p == 8) {
      a = 0x00;
      st.bit7_is_background = false;
    } else if (p == 22) {
      a &= 0xF7;
    } else if (p == 25) {
      a &= 0x7F;
      st.bit7_is_background = false;
    } else if (p >= 30 && p <= 37) {
      a = static_cast<std::uint8_t>((a & ~0x07) | (colour_digits[p - 30] - '0'));
    } else if (p == 38 || p == 48) {
      int used = 0;
      const int colour = extended_colour(params + i + 1, count - i - 1, &used);
      if (colour < 0) return;  // the rest of the sequence is not read
      if (p == 38)
        set_foreground(colour);
      else
        set_background(colour);
      i += used;
    } else if (p == 39) {
      a |= 0x07;
    } else if (p >= 40 && p <= 47) {
      set_background(colour_digits[p - 40] - '0');
    } else if (p == 49) {
      a &= 0x0F;
      st.bit7_is_background = false;
    } else if (p >= 90 && p <= 97) {
      set_foreground(8 | (colour_digits[p - 90] - '0'));
    } else if (p >= 100 && p <= 107) {
      set_background(8 | (colour_digits[p - 100] - '0'));
    }
  }
}

void set_rgb_colour(const int* params, int count) {
  if (count != 4 || params[0] > 1 || params[1] > 255 || params[2] > 255 || params[3] > 255) return;
  const int colour = nearest_text_colour(params[1], params[2], params[3]);
  if (params[0] == 1)
    set_foreground(colour);
  else
    set_background(colour);
}
