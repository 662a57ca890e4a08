// Code page 437 and Unicode: the one table for every front end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// The Unicode character of a code page 437 code. Codes 01h-1Fh and 7Fh give
// their glyphs (smileys, arrows, the house), 00h gives U+0000.
char32_t cp437_to_unicode(std::uint8_t code);

// The code page 437 code of a Unicode character; false when it has none.
bool unicode_to_cp437(char32_t u, std::uint8_t& code);

// Appends the UTF-8 form of u to out (at most 4 bytes); returns the length.
int utf8_encode(char32_t u, char* out);

// Converts at most `limit` characters of a UTF-8 host text (a file name)
// into code page 437 in `out` (not terminated); returns how many. Control
// characters, characters the code page lacks and bytes that start no valid
// sequence give '?'.
int utf8_to_screen(const char* utf8, char* out, int limit);

// The other way, for a name typed in code page 437 (as the keys give it):
// UTF-8 into out (size bytes, terminated), whole characters only; ASCII,
// control bytes too, stays as it is. Returns the bytes written.
std::size_t screen_to_utf8(const char* typed, char* out, std::size_t size);

}  // namespace pc
