/*
 * Wraps the bytes of a text, encoded as base64, in a terminal escape sequence, in one pass.
 */
#include "pc/term/osc52.h"

#include <cstdint>

namespace pc::term {

std::string osc52_sequence(const std::string& text) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  std::size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(text[i]) << 16 | static_cast<std::uint8_t>(text[i + 1]) << 8 |
                            static_cast<std::uint8_t>(text[i + 2]);
    // Six bits at a time from the top: "Cat" is 0x436174, digits 16, 54, 5, 52, so Q2F0.
    for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
  }
  // One or two bytes left over are filled up with zero bits and '=': "A" gives QQ==.
  if (const std::size_t rest = text.size() - i; rest > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i + 1])) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  out += '\x07';
  return out;
}

}  // namespace pc::term
