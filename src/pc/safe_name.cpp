#include "pc/safe_name.h"

#include <cstdint>

namespace pc {
namespace {

// The length (2-4) of the valid UTF-8 character at s[i], with its code
// point in *cp; 0 when the bytes there are not one.
std::size_t utf8_char(std::string_view s, std::size_t i, std::uint32_t* cp) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = b(i);
  std::size_t n;
  std::uint32_t v, min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, v = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, v = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, v = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

}  // namespace

std::string safe_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<std::uint8_t>(name[i]);
    if (b < 0x20 || b == 0x7F) {
      out += '?';
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += name[i++];
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t n = utf8_char(name, i, &cp);
    if (n == 0) {
      out += b <= 0x9F ? '?' : name[i];  // a stray byte: only a C1 one is a control
      ++i;
    } else if (cp <= 0x9F) {
      out += '?';
      i += n;
    } else {
      out.append(name.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace pc
