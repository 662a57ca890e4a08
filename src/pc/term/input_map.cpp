#include "pc/term/input_map.h"

#include <algorithm>

#include "pc/input_queue.h"
#include "pc/machine.h"

namespace pc::term {

namespace {

std::uint16_t button_bit(int button) {
  switch (button) {
    case 0: return 1;
    case 2: return 2;
    case 1: return 4;
    default: return 0;
  }
}

}  // namespace

InputSink queue_sink() {
  return InputSink{queue_key_press, queue_key_release, queue_mouse_position, queue_mouse_buttons,
                   queue_mouse_wheel};
}

InputMap::InputMap(InputSink sink)
    : sink_(sink), repeats_(RepeatHold::Sink{sink.key_press, sink.key_release}) {}

void InputMap::deliver(const Event& e, const InputContext& c, std::int64_t now) {
  if (c.unseen && drop_unseen(e)) return;
  if (e.type == EventType::Key)
    deliver_key(e, c.pointer_mode, now);
  else if (e.type == EventType::Mouse)
    deliver_mouse(e, c);
}

void InputMap::deliver_key(const Event& e, bool pointer_mode, std::int64_t now) {
  if (!pointer_mode) {
    if (e.action == KeyAction::Release) {
      sink_.key_release(e.scan, e.extended);
      return;
    }
    if (e.word == 0 && e.scan == 0) return;
    if (e.word != 0) sink_.key_press(e.scan, e.word, e.extended);
    if (e.action == KeyAction::Tap) sink_.key_release(e.scan, e.extended);
    return;
  }
  if (e.scan == 0) return;
  if (e.action != KeyAction::Tap) {  // the terminal reports presses and releases
    repeats_.forget(e.scan);
    if (e.action == KeyAction::Release)
      sink_.key_release(e.scan, e.extended);
    else
      sink_.key_press(e.scan, e.word, e.extended);
    return;
  }
  // No releases from this terminal: keys count as held while it repeats them.
  repeats_.tap(e.scan, e.extended, (e.mods & MOD_CTRL) != 0, (e.mods & MOD_ALT) != 0, now);
}

// Without pixel reports a cell stands for four block pixels (two across,
// two down): the pointer stands in the half of the cell it entered by, the
// upper half when it came down into the cell, the lower when it came up,
// the left when it came from the left, the right when it came from the
// right, at that half's outer edge (so that the scroll bar's first and last
// cells reach its ends). A first report, with nothing to come from, stands
// on the lower right.
void InputMap::deliver_mouse(const Event& e, const InputContext& c) {
  int x, y;
  if (c.cell_w > 0 && c.cell_h > 0) {
    x = (std::min(e.x, 99999) - 1) * GLYPH_WIDTH / c.cell_w;
    y = (std::min(e.y, 99999) - 1) * GLYPH_HEIGHT / c.cell_h;
  } else {
    const int col = std::clamp(e.x, 1, 9999) - 1, row = std::clamp(e.y, 1, 9999) - 1;
    if (mouse_col_ >= 0) {
      if (row > mouse_row_) in_cell_y_ = 0;
      if (row < mouse_row_) in_cell_y_ = GLYPH_HEIGHT - 1;
      if (col > mouse_col_) in_cell_x_ = 0;
      if (col < mouse_col_) in_cell_x_ = GLYPH_WIDTH - 1;
    }
    mouse_col_ = col;
    mouse_row_ = row;
    x = col * GLYPH_WIDTH + in_cell_x_;
    y = row * GLYPH_HEIGHT + in_cell_y_;
  }
  y += c.row_offset * GLYPH_HEIGHT;
  // In a terminal larger than the text screen, the cells right of it and
  // below it show nothing: a press there is not a press on the screen's
  // last column or row. Drags that leave the screen stay at its edge.
  const bool beside = !c.graphics && (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT);
  sink_.mouse_position(std::clamp(x, 0, SCREEN_WIDTH - 1), std::clamp(y, 0, SCREEN_HEIGHT - 1));
  if (e.wheel) {
    if (!e.release && !e.motion && (e.button == 0 || e.button == 1)) sink_.mouse_wheel(e.button == 0 ? -1 : 1);
    return;
  }
  std::uint16_t b = buttons_;
  if (e.release) {
    if (e.button == 3)
      b = 0;
    else
      b = static_cast<std::uint16_t>(b & ~button_bit(e.button));
  } else if (!e.motion) {
    if (beside) return;
    b = static_cast<std::uint16_t>(b | button_bit(e.button));
  } else if (e.button == 3) {
    b = 0;  // moving with no button down: any release we missed is over
  }
  if (b == buttons_) return;
  buttons_ = b;
  sink_.mouse_buttons(b);
}

// While the terminal is too small for the text screen the user sees only
// the message: presses and keys would act on a screen nobody can see, so
// they are dropped. Releases still come through, so that nothing stays held.
bool InputMap::drop_unseen(const Event& e) {
  if (e.type == EventType::Key) return e.action != KeyAction::Release;
  if (buttons_ != 0) {
    buttons_ = 0;
    sink_.mouse_buttons(0);
  }
  return true;
}

}  // namespace pc::term
