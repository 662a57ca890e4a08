// The graphical pointer drawn in text mode with four redefined glyphs.
#pragma once
#include <cstdint>

constexpr int POINTER_FIRST_CODE = 204;

struct PointerShape {
  std::uint8_t pointer_image[16];
  std::uint8_t pointer_mask[16];
  std::uint8_t screen_copy[4000];
};

extern PointerShape pointer_shape;

void build_pointer_shape();
void draw_pointer(int code);
void load_glyphs(const std::uint8_t* glyphs, int count, int first_code);
void wait_retrace();
