// What a cell shows, for tests that compare pictures by their look rather
// than by their bytes (the writer may rewrite a cell into another that
// looks the same).
#pragma once
#include <cstdint>

namespace test {

// What a cell shows in one blink phase, by the VGA's rules and nothing of
// the writer's: a solid colour, or a glyph in one colour on another. A
// shade or half block in swapped colours counts as its complement, which is
// what the writer is allowed to use.
struct Look {
  int glyph;  // -1: solid
  int on, off;
  bool operator==(const Look&) const = default;
};

inline Look look(std::uint8_t ch, std::uint8_t attr, bool ice, bool visible_phase) {
  const int f = attr & 0x0F;
  const int b = ice ? attr >> 4 : (attr >> 4) & 0x07;
  const bool blink = !ice && (attr & 0x80);
  const int g = blink && !visible_phase ? b : f;
  if (ch == 0x00 || ch == 0x20 || ch == 0xFF) return {-1, b, b};
  // The editor counts a black full block as showing nothing, blinking or
  // not (a cell that is never saved).
  if (ch == 0xDB && f == 0) return {-1, 0, 0};
  if (ch == 0xDB) return {-1, g, g};
  if (g == b) return {-1, b, b};
  switch (ch) {
    case 0xB2: return {0xB0, b, g};
    case 0xDF: return {0xDC, b, g};
    case 0xDE: return {0xDD, b, g};
    case 0xB1: return g < b ? Look{0xB1, g, b} : Look{0xB1, b, g};
    default: return {ch, g, b};
  }
}

}  // namespace test
