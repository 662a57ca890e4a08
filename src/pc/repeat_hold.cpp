/*
 * Turns timed taps into press and release calls on the sink, with one slot per 7-bit scan code.
 * tap() starts or extends holds, and release_due() must be called as time passes because nothing
 * else here sends a release; deadline() says when the next one is due.
 */
#include "pc/repeat_hold.h"

#include <algorithm>

#include "pc/keytable.h"

namespace pc {

void RepeatHold::hold(std::uint8_t scan, bool extended, std::int64_t until) {
  Held& h = held_[scan & 0x7F];
  if (!h.down) {
    sink_.press(scan, 0, extended);
    h.down = true;
    // Kept from the press, so that the release carries the same prefix flag.
    h.extended = extended;
    h.until = until;
  }
  // A repeat never shortens a hold: Ctrl first held at 0 lasts until 700, and a repeat at 100
  // asking for 350 leaves that unchanged.
  h.until = std::max(h.until, until);
}

void RepeatHold::tap(std::uint8_t scan, bool extended, bool ctrl, bool alt, std::int64_t now) {
  const bool arrow = scan == SCAN_UP || scan == SCAN_DOWN || scan == SCAN_LEFT || scan == SCAN_RIGHT;
  if (arrow) {
    const bool first = !held_[scan & 0x7F].down;
    if (ctrl) hold(SCAN_CTRL, false, now + (held_[SCAN_CTRL].down ? BUTTON_REPEAT_HOLD_MS : BUTTON_FIRST_HOLD_MS));
    if (alt) hold(SCAN_ALT, false, now + (held_[SCAN_ALT].down ? BUTTON_REPEAT_HOLD_MS : BUTTON_FIRST_HOLD_MS));
    hold(scan, extended, now + (first ? MOVE_FIRST_HOLD_MS : MOVE_REPEAT_HOLD_MS));
    return;
  }
  if (scan == SCAN_SPACE || scan == SCAN_ENTER) {
    hold(scan == SCAN_SPACE ? SCAN_CTRL : SCAN_ALT, false, now + CLICK_HOLD_MS);
    return;
  }
  // Tab and the rest: down and up again (the input queue shows the program
  // both).
  hold(scan, extended, now);
}

void RepeatHold::release_due(std::int64_t now) {
  for (int s = 0; s < 128; ++s) {
    Held& h = held_[s];
    if (h.down && h.until <= now) {
      h.down = false;
      h.until = 0;
      sink_.release(static_cast<std::uint8_t>(s), h.extended);
    }
  }
}

std::int64_t RepeatHold::deadline() const {
  std::int64_t d = -1;
  for (const Held& h : held_)
    if (h.down && (d < 0 || h.until < d)) d = h.until;
  return d;
}

}  // namespace pc
