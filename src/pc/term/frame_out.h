// The terminal's picture: builds the frame that shows the machine (text,
// half blocks or a sixel image) and sends what the terminal does not show
// yet. It remembers what the terminal shows so that a change of kind (or
// size) redraws the whole of it.
#pragma once

#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/term/renderer.h"
#include "pc/term/sixel.h"

namespace pc::term {

class Caps;
class ViewPan;

// The terminal as the picture is sent to it.
struct FrameView {
  int cols, rows;       // the terminal's size in cells
  const ViewPan& pan;   // the screen rows shown on a short terminal
  const Caps& caps;     // sixels offered, the cell size
};

class FrameOut {
 public:
  FrameOut() { out_.reserve(1 << 16); }

  void set_colours(Colours c) { colours_ = c; }
  bool sixels(const Machine& m, const Caps& caps) const;
  // The terminal shows something else now (entered, resized, panned):
  // the next frame is sent whole.
  void forget_shown();
  void invalidate() { renderer_.invalidate(); }

  // Builds the frame that shows m in phase ph (text or half blocks; sixels
  // are encoded as they are sent).
  void prepare(const Machine& m, BlinkPhase ph, const FrameView& v);
  void send(const Machine& m, const Damage& damage, const FrameView& v);
  // Too small for the screen: say so, centred, unless the note already
  // shows at this size.
  void send_too_small(int cols, int rows, int need_cols, int need_rows);

 private:
  Renderer renderer_;
  Colours colours_ = Colours::Sixteen;
  std::vector<OutCell> frame_;
  std::string out_;
  enum class Shown { Nothing, Text, Message, HalfBlocks, Sixel } shown_ = Shown::Nothing;
  bool want_cursor_ = false;
  int cursor_col_ = 0, cursor_row_ = 0;
  int message_cols_ = 0, message_rows_ = 0;
  mutable Sixel sixel_;  // loads libsixel on first use
};

}  // namespace pc::term
