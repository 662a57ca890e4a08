// Keyboard pointer mode on a keyboard that reports no key releases (most
// terminals): only presses, repeated while a key is held. A key then counts
// as held from its press until a hold time runs out, which each repeat
// pushes on; a time function of when the taps came, nothing else.
//
//   arrow               held MOVE_FIRST_HOLD_MS after its first tap (until the
//                       auto-repeat takes over), MOVE_REPEAT_HOLD_MS after each
//                       repeat
//   Ctrl+arrow, Alt+arrow  the arrow, and Ctrl (left button) or Alt (right
//                       button) held BUTTON_FIRST_HOLD_MS, then
//                       BUTTON_REPEAT_HOLD_MS after each repeat
//   Space, Enter        a click: Ctrl or Alt held CLICK_HOLD_MS
//   any other key       down and up at once
#pragma once
#include <cstdint>

namespace pc {

constexpr int MOVE_FIRST_HOLD_MS = 60;
constexpr int MOVE_REPEAT_HOLD_MS = 120;
constexpr int BUTTON_FIRST_HOLD_MS = 700;
constexpr int BUTTON_REPEAT_HOLD_MS = 250;
constexpr int CLICK_HOLD_MS = 150;

class RepeatHold {
 public:
  // Where the make and break codes go (the input queue).
  struct Sink {
    void (*press)(std::uint8_t scan, std::uint16_t word, bool extended);
    void (*release)(std::uint8_t scan, bool extended);
  };
  explicit RepeatHold(Sink sink) : sink_(sink) {}

  // A key typed (or repeated) at time now (milliseconds).
  void tap(std::uint8_t scan, bool extended, bool ctrl, bool alt, std::int64_t now);
  // The keyboard reported a real press or release of scan: it is no longer
  // held by a hold time.
  void forget(std::uint8_t scan) { held_[scan & 0x7F].down = false; }
  // Lets go of every key whose hold time is over by now.
  void release_due(std::int64_t now);
  // When the next key is let go; -1 when none is held.
  std::int64_t deadline() const;
  bool held(std::uint8_t scan) const { return held_[scan & 0x7F].down; }

 private:
  struct Held {
    bool down = false;
    bool extended = false;
    std::int64_t until = 0;
  };
  void hold(std::uint8_t scan, bool extended, std::int64_t until);
  Sink sink_;
  Held held_[128];
};

}  // namespace pc
