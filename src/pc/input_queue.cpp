#include "pc/input_queue.h"

#include <deque>

#include "pc/machine.h"

namespace pc {

namespace {

enum class Kind : std::uint8_t { Press, Release, Position, Buttons, Wheel, Close };

struct Queued {
  Kind kind;
  std::uint8_t scan;
  bool extended;
  std::uint16_t word;  // key word, or buttons
  int x, y;            // position, or wheel steps in x
};

struct {
  std::deque<Queued> events;
  std::uint64_t hold_until_query = 0;  // 0: nothing to wait for
  std::uint64_t reads_needed = 0;  // mouse reads that must come first
  std::uint64_t reads_at_hold = 0;
} q;

bool holding() {
  if (q.hold_until_query == 0) return false;
  const bool read = machine.mouse_reads >= q.reads_at_hold + q.reads_needed;
  if ((read && machine.queries >= q.hold_until_query) ||
      machine.queries >= q.hold_until_query + HOLD_LIMIT) {
    q.hold_until_query = 0;
    return false;
  }
  return true;
}

void hold(int queries, int mouse_reads) {
  q.hold_until_query = machine.queries + static_cast<std::uint64_t>(queries);
  q.reads_needed = static_cast<std::uint64_t>(mouse_reads);
  q.reads_at_hold = machine.mouse_reads;
}

// Gives one event to the machine; starts a hold after a transition.
void apply(const Queued& e) {
  switch (e.kind) {
    case Kind::Press:
      event_key_press(e.scan, e.word, e.extended);
      if (machine.keyboard_handler) hold(KEY_QUERIES, 0);
      break;
    case Kind::Release:
      event_key_release(e.scan, e.extended);
      if (machine.keyboard_handler) hold(KEY_QUERIES, 0);
      break;
    case Kind::Position:
      event_mouse_position(e.x, e.y);
      // A drag that came in one batch (press, motion, release): the program
      // must read the pointer where it went with the button still down, or
      // the stroke stops short of where the button came up.
      if (!q.events.empty() && q.events.front().kind == Kind::Buttons &&
          q.events.front().word != machine.mouse_buttons)
        hold(1, 1);
      break;
    case Kind::Buttons: {
      const std::uint16_t previous = machine.mouse_buttons;
      const bool change = e.word != previous;
      event_mouse_buttons(e.word);
      if (change) hold(e.word > previous ? PRESS_QUERIES : CLICK_QUERIES, 1);
      break;
    }
    case Kind::Wheel: event_mouse_wheel(e.x); break;
    case Kind::Close: event_close_request(); break;
  }
}

void push(const Queued& e) {
  q.events.push_back(e);
  release_input();
}

}  // namespace

void release_input() {
  while (!q.events.empty() && !holding()) {
    const Queued e = q.events.front();
    q.events.pop_front();
    apply(e);
  }
}

bool input_waiting() { return !q.events.empty() && holding(); }

void reset_input_queue() {
  q.events.clear();
  q.hold_until_query = 0;
  q.reads_needed = 0;
  q.reads_at_hold = 0;
}

void queue_key_press(std::uint8_t scan, std::uint16_t word, bool extended) {
  push({Kind::Press, scan, extended, word, 0, 0});
}
void queue_key_release(std::uint8_t scan, bool extended) {
  push({Kind::Release, scan, extended, 0, 0, 0});
}
void queue_mouse_position(int x, int y) { push({Kind::Position, 0, false, 0, x, y}); }
void queue_mouse_buttons(std::uint16_t buttons) { push({Kind::Buttons, 0, false, buttons, 0, 0}); }
void queue_mouse_wheel(int steps) { push({Kind::Wheel, 0, false, 0, steps, 0}); }
void queue_close_request() { push({Kind::Close, 0, false, 0, 0, 0}); }

}  // namespace pc
