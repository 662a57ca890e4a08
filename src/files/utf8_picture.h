// Pictures saved by today's terminal editors: box-drawing and block
// characters as UTF-8 rather than code page 437 bytes.
#pragma once
#include <cstdint>

#include "files/sauce.h"

// Strict UTF-8, one byte at a time: no overlong forms, no surrogates,
// nothing above U+10FFFF.
struct Utf8Decoder {
  std::uint32_t code;
  int need;               // continuation bytes still to come
  std::uint8_t low, high; // the range the next continuation byte must lie in
};
inline constexpr std::int32_t UTF8_MORE = -1;     // the character goes on
inline constexpr std::int32_t UTF8_INVALID = -2;  // no valid UTF-8; the decoder starts afresh
// The character that b completes (0 to 10FFFFh), or UTF8_MORE, or UTF8_INVALID.
std::int32_t utf8_step(Utf8Decoder& d, std::uint8_t b);

// Whether the picture, the first `size` bytes of fd (those before its SAUCE
// record), is to be read as UTF-8: all its bytes before SUB are valid UTF-8,
// at least one character takes two or more bytes, and the record (if any)
// names no font. A file that begins as this program's own files do and is
// ended by SUB is one of them, in code page 437, and is read as such: a
// saved picture always reads back as it was.
bool picture_is_utf8(int fd, std::int64_t size, const Sauce& sauce);

// The code page 437 code whose glyph is u, as the terminal front end draws
// the codes; '?' for a character that code page 437 cannot show, and for
// the glyphs of the control codes that an .ANS file cannot hold (a save
// would write them as the controls).
std::uint8_t cp437_code_of(char32_t u);
