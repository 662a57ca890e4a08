#include "files/ice_sauce.h"

#include <cstring>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/sauce.h"

namespace {

constexpr char kVgaFont[] = "IBM VGA";

}  // namespace

bool loaded_file_wants_ice() {
  if (ansi_reader.ice_sequence >= 0) return ansi_reader.ice_sequence == 1;
  // Bright backgrounds written as today's terminals take them show as
  // written only in iCE colours; a file that blinks as well keeps blinking.
  if (ansi_reader.bright_background_set && !ansi_reader.blink_set) return true;
  return sauce_ice(picture_sauce);
}

void mark_ice_in_sauce(int rows) {
  if (!ice_colours_on()) return;
  if (!picture_sauce.present) make_picture_sauce(rows);
  sauce_set_ice(picture_sauce, true);
}

void make_picture_sauce(int rows) {
  sauce_make(picture_sauce);
  picture_sauce.record[SAUCE_TINFO2_AT] = static_cast<std::uint8_t>(rows & 0xFF);
  picture_sauce.record[SAUCE_TINFO2_AT + 1] = static_cast<std::uint8_t>(rows >> 8);
  std::memset(picture_sauce.record + SAUCE_FONT_NAME_AT, 0, SAUCE_FONT_NAME_SIZE);
  std::memcpy(picture_sauce.record + SAUCE_FONT_NAME_AT, kVgaFont, sizeof kVgaFont - 1);
}

bool save_needs_ice_off() { return !ice_colours_on() && sauce_ice(picture_sauce); }
