/*
 * Holds one process-wide colour choice and settles it against COLORTERM on each query, so a
 * changed choice affects only later calls.
 */
#include "pc/term/colour_choice.h"

#include <cstring>

namespace pc::term {

namespace {
ColourChoice g_choice = ColourChoice::automatic;
}  // namespace

void set_colour_choice(ColourChoice choice) { g_choice = choice; }

Colours colours_to_send(const char* colorterm) {
  switch (g_choice) {
    case ColourChoice::vga: return Colours::Vga;
    case ColourChoice::sixteen: return Colours::Sixteen;
    case ColourChoice::automatic: break;
  }
  // The match is exact and case-sensitive: "TrueColor" gives Sixteen.
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return Colours::Vga;
  return Colours::Sixteen;
}

}  // namespace pc::term
