/*
 * Converts between code page 437, Unicode and UTF-8. Two tables give the character of each code
 * outside plain ASCII, and the reverse lookup is sorted out of those same tables, so both
 * directions agree without a second list to maintain. The string functions build on these:
 * utf8_to_screen decodes a character at a time and looks up its code, while screen_to_utf8 looks
 * up the character and encodes it.
 */
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace pc {

namespace {

const char16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

const char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode -> code, sorted by Unicode, built once.
struct Reverse {
  // The character comes first in each pair, so the default pair order sorts by it and a binary
  // search can find it.
  std::array<std::pair<char32_t, std::uint8_t>, 256> entries;
  Reverse() {
    for (int c = 0; c < 256; ++c) entries[c] = {cp437_to_unicode(static_cast<std::uint8_t>(c)),
                                                static_cast<std::uint8_t>(c)};
    std::sort(entries.begin(), entries.end());
  }
};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  // The table starts at code 80h: E1h reads entry 61h, which is U+00DF.
  return kHigh[code - 0x80];
}

bool unicode_to_cp437(char32_t u, std::uint8_t& code) {
  // U+007F is left out on purpose: code 7Fh stands for U+2302 here, so the delete character has no
  // code.
  if (u >= 0x20 && u < 0x7F) {
    code = static_cast<std::uint8_t>(u);
    return true;
  }
  // Built at the first call that gets past the ASCII shortcut, then shared by later calls.
  static const Reverse rev;
  // Zero is the smallest code, so the search lands on the entry for u whatever code it carries.
  auto it = std::lower_bound(rev.entries.begin(), rev.entries.end(), std::make_pair(u, std::uint8_t{0}));
  if (it != rev.entries.end() && it->first == u) {
    code = it->second;
    return true;
  }
  // Look-alikes that keyboards and other programs produce.
  switch (u) {
    // These matches go one way: U+03B2 gives E1h, but E1h gives back U+00DF. A caller that needs
    // an exact match must convert back and compare, as cp437_code_of does.
    case 0x03B2: code = 0xE1; return true;  // Greek beta as sharp s
    case 0x2211: code = 0xE4; return true;  // n-ary sum as Sigma
    case 0x00D8: code = 0xED; return true;  // O stroke as phi
    case 0x220A: case 0x2208: code = 0xEE; return true;  // element of as epsilon
    default: return false;
  }
}

int utf8_encode(char32_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  // U+2588 takes this branch and becomes E2 96 88: its top 4 bits, then two groups of 6.
  if (u < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (u >> 18));
  out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (u & 0x3F));
  return 4;
}

// The next character of a UTF-8 name; a byte that starts no valid
// sequence gives U+FFFD.
static char32_t next_char(const unsigned char*& p) {
  const unsigned char b = *p++;
  if (b < 0x80) return b;
  int extra;
  char32_t u;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    u = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    u = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    u = b & 0x07;
  } else {
    // Only this one byte has been consumed, here and when a continuation byte is missing below.
    // Decoding resumes right after it, so E2h followed by "A" gives U+FFFD and then "A".
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i)  // stops at the NUL, which is no continuation byte
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
  for (int i = 0; i < extra; ++i) u = (u << 6) | (p[i] & 0x3F);
  p += extra;
  return u;
}

int utf8_to_screen(const char* name, char* out, int limit) {
  const auto* p = reinterpret_cast<const unsigned char*>(name);
  int n = 0;
  while (*p && n < limit) {
    const char32_t u = next_char(p);
    std::uint8_t code = '?';
    // The range test looks at the character, not the code: U+263A passes and gives code 01h.
    if (u < 0x20 || u == 0x7F || !unicode_to_cp437(u, code)) code = '?';
    out[n++] = static_cast<char>(code);
  }
  return n;
}

std::size_t screen_to_utf8(const char* typed, char* out, std::size_t size) {
  std::size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(typed); *p; ++p) {
    char utf8[4];
    // ASCII skips the table, which would turn a typed 01h into a smiley and 7Fh into the house.
    const int len = *p < 0x80 ? (utf8[0] = static_cast<char>(*p), 1) : utf8_encode(cp437_to_unicode(*p), utf8);
    // Reaching size already counts as too long, because the NUL needs a byte: with size 4, one
    // 3-byte character fits and nothing more. size must be at least 1.
    if (n + static_cast<std::size_t>(len) >= size) break;  // a whole character or none
    std::memcpy(out + n, utf8, static_cast<std::size_t>(len));
    n += static_cast<std::size_t>(len);
  }
  out[n] = '\0';
  return n;
}

}  // namespace pc
