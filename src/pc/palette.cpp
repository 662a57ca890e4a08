#include <cstring>

#include "pc/machine.h"

namespace pc {

const std::uint8_t ega_palette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

std::uint32_t text_rgb(int colour) {
  const std::uint8_t* c = ega_palette[colour & 15];
  return dac_rgb(c[0], c[1], c[2]);
}

// Mode 13h's power-on DAC: the 16 text colours, a grey ramp, the rest black.
// The editor uploads its own palette before it draws, so only the first 16
// entries are ever seen from here.
void default_palette(std::uint8_t out[PALETTE_BYTES]) {
  std::memset(out, 0, PALETTE_BYTES);
  std::memcpy(out, ega_palette, sizeof ega_palette);
  static const std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) {
    out[(16 + i) * 3 + 0] = out[(16 + i) * 3 + 1] = out[(16 + i) * 3 + 2] = grey[i];
  }
}

}  // namespace pc
