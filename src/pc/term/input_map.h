// Decoded terminal events to the PC's input: key words and make and break
// codes, the mouse position in the 640 x 400 mouse space and its buttons,
// wheel turns. A terminal reports the mouse by cell (or, where it offers
// it, by pixel) and most report no key releases, so the map keeps the
// buttons down, the cell the pointer was last in and the keys held in
// keyboard pointer mode.
#pragma once
#include <cstdint>

#include "pc/machine.h"
#include "pc/repeat_hold.h"
#include "pc/term/decoder.h"

namespace pc::term {

// Where the events go; by default the input queue (pc/input_queue.h).
struct InputSink {
  void (*key_press)(std::uint8_t scan, std::uint16_t word, bool extended);
  void (*key_release)(std::uint8_t scan, bool extended);
  void (*mouse_position)(int x, int y);
  void (*mouse_buttons)(std::uint16_t buttons);
  void (*mouse_wheel)(int steps);
};
InputSink queue_sink();

// What the map must know of the moment an event comes.
struct InputContext {
  bool pointer_mode = false;  // keyboard pointer mode: keys as held keys
  bool graphics = false;      // mode 13h, drawn across the whole terminal
  bool unseen = false;        // the terminal is too small to show the screen
  // Mouse reports in pixels of a cell this large; 0: reports in cells.
  int cell_w = 0, cell_h = 0;
  // Text screen rows above the terminal's first row (a terminal of 24 rows
  // shows 24 of the 25).
  int row_offset = 0;
};

class InputMap {
 public:
  explicit InputMap(InputSink sink = queue_sink());

  // Passes on a key or mouse event that came at now.
  void deliver(const Event& e, const InputContext& c, std::int64_t now);
  // Lets go of the keys whose hold time is over by now.
  void release_due(std::int64_t now) { repeats_.release_due(now); }
  // When the next held key is let go; -1 when none is held.
  std::int64_t deadline() const { return repeats_.deadline(); }

 private:
  void deliver_key(const Event& e, bool pointer_mode, std::int64_t now);
  void deliver_mouse(const Event& e, const InputContext& c);
  bool drop_unseen(const Event& e);  // true: the event is not delivered

  InputSink sink_;
  std::uint16_t buttons_ = 0;
  // Keys held while a terminal without key releases repeats them.
  RepeatHold repeats_;
  // Without pixel reports: the cell last reported, and where in its cell
  // the pointer stands (the half it entered by).
  int mouse_col_ = -1, mouse_row_ = -1;
  int in_cell_x_ = GLYPH_WIDTH / 2, in_cell_y_ = GLYPH_HEIGHT / 2;
};

}  // namespace pc::term
