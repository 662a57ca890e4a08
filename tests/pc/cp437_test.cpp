#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <set>

// Every code has a character of its own that leads back to it (0 and 0xFF
// aside: U+0000 and the no-break space), and the UTF-8 form is right.
TEST(Cp437, EveryCodeRoundTrips) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    char32_t u = pc::cp437_to_unicode(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "two codes share U+" << std::hex << static_cast<unsigned>(u);
    std::uint8_t back = 0;
    if (c == 0) continue;
    ASSERT_TRUE(pc::unicode_to_cp437(u, back));
    EXPECT_EQ(back, c);
  }
  struct Known {
    std::uint8_t code;
    char32_t u;
    const char* utf8;
  } known[] = {{0x01, 0x263A, "\xe2\x98\xba"}, {0x7F, 0x2302, "\xe2\x8c\x82"}, {'A', U'A', "A"},
               {0x82, 0x00E9, "\xc3\xa9"},    {0xB0, 0x2591, "\xe2\x96\x91"}, {0xDB, 0x2588, "\xe2\x96\x88"},
               {0xFF, 0x00A0, "\xc2\xa0"}};
  for (const Known& k : known) {
    EXPECT_EQ(pc::cp437_to_unicode(k.code), k.u);
    char buf[4];
    int n = pc::utf8_encode(k.u, buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), k.utf8);
  }
  std::uint8_t code = 0;
  EXPECT_FALSE(pc::unicode_to_cp437(0x4E2D, code)) << "a CJK character has no code";
  EXPECT_FALSE(pc::unicode_to_cp437(0x1F600, code));
}
