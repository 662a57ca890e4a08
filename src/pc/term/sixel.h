// Mode 13h as sixel graphics, through Debian's libsixel, loaded when first
// needed so that the program runs where the library is missing.
#pragma once
#include <cstdint>
#include <string>

namespace pc::term {

class Sixel {
 public:
  ~Sixel();
  // Whether the library could be loaded (tried once).
  bool available();
  // Appends the 320 x 200 picture (palette indices, 6-bit DAC palette),
  // every pixel scale x scale, as one sixel image. False when encoding failed.
  bool encode(const std::uint8_t* pixels, const std::uint8_t* palette, int scale, std::string& out);

 private:
  struct Api;
  Api* api_ = nullptr;
  bool tried_ = false;
};

}  // namespace pc::term
