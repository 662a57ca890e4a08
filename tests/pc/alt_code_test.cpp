// The BIOS's Alt+keypad codes: the digits typed on the keypad while Alt is
// held become one key word, with scan code 0, when Alt comes up.
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "pc/machine.h"
#include "support/run.h"

namespace {

constexpr std::uint8_t ALT = 0x38, PAD1 = 0x4F, PAD9 = 0x49;

class AltCode : public ::testing::Test {
 protected:
  void SetUp() override { pc::reset(); }
};

}  // namespace

TEST_F(AltCode, KeypadDigitsGiveOneWordWhenAltComesUp) {
  pc::event_key_press(ALT, 0);
  pc::event_key_press(PAD1, 0x9F00);
  pc::event_key_release(PAD1);
  pc::event_key_press(PAD9, 0x9900);
  pc::event_key_release(PAD9);
  pc::event_key_press(ALT, 0);  // a held Alt repeats
  EXPECT_TRUE(test::take_key_words().empty());
  pc::event_key_release(ALT);
  EXPECT_EQ(test::take_key_words(), std::vector<std::uint16_t>{0x0013});
}

// The grey keys are no digits: Alt+Home stays Alt+Home. A code past 255
// wraps as the BIOS's does; code 0 gives no word (it would read as none).
TEST_F(AltCode, GreyKeysWrapAndZero) {
  pc::event_key_press(ALT, 0, true);
  pc::event_key_press(0x47, 0x9700, true);
  pc::event_key_release(ALT, true);
  EXPECT_EQ(test::take_key_words(), std::vector<std::uint16_t>{0x9700});
  const struct {
    std::vector<std::uint8_t> pads;
    std::vector<std::uint16_t> words;
  } cases[] = {{{0x50, 0x51, 0x4F}, {231}},          // 231
               {{0x50, 0x4C, 0x4C}, {255}},          // 255
               {{0x51, 0x52, 0x52}, {300 - 256}},    // 300
               {{0x52}, {}}};                        // 0
  for (const auto& c : cases) {
    pc::event_key_press(ALT, 0);
    for (std::uint8_t p : c.pads) pc::event_key_press(p, 0);
    pc::event_key_release(ALT);
    EXPECT_EQ(test::take_key_words(), c.words);
  }
}

// With a replacement keyboard handler (keyboard pointer mode) the keypad's
// keys are its own: no code is made.
TEST_F(AltCode, NoCodeUnderAReplacementHandler) {
  pc::set_keyboard_handler([](std::uint8_t) {});
  pc::event_key_press(ALT, 0);
  pc::event_key_press(PAD1, 0x9F00);
  pc::event_key_release(ALT);
  pc::set_keyboard_handler(nullptr);
  EXPECT_TRUE(test::take_key_words().empty());
}
