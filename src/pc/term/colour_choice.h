// How the terminal is sent the 16 text colours: as its own 16 colours, or
// as the VGA's exact RGB values where it takes 24-bit colour. The terminal
// says so through COLORTERM; the command line may choose instead.
#pragma once
#include <cstdint>

#include "pc/term/renderer.h"

namespace pc::term {

enum class ColourChoice : std::uint8_t { automatic, vga, sixteen };

void set_colour_choice(ColourChoice choice);
// The choice made, or with none the colours that COLORTERM (null when it is
// not set) allows: "truecolor" and "24bit" take the VGA's RGB values.
Colours colours_to_send(const char* colorterm);

}  // namespace pc::term
