/*
 * Turns the machine's screen into terminal output in two steps. prepare builds the text or
 * half-block frame and notes the cursor; send then draws that frame, or encodes a sixel image
 * straight from the framebuffer, so prepare must run first with the same video mode and view.
 * shown_ links the two: prepare resets it to Nothing when the renderer's size or the kind of
 * picture changes, and send then invalidates the renderer before drawing.
 */
#include "pc/term/frame_out.h"

#include "pc/machine.h"
#include "pc/term/caps.h"
#include "pc/term/too_small_note.h"
#include "pc/term/tty.h"
#include "pc/term/view_pan.h"

namespace pc::term {

bool FrameOut::sixels(const Machine& m, const Caps& caps) const {
  return m.video_mode == 0x13 && caps.sixel_offered() && sixel_.available();
}

void FrameOut::forget_shown() {
  renderer_.invalidate();
  shown_ = Shown::Nothing;
}

void FrameOut::prepare(const Machine& m, BlinkPhase ph, const FrameView& v) {
  if (m.video_mode == 0x13) {
    want_cursor_ = false;
    if (sixels(m, v.caps)) return;
    int w, h;
    halfblock_size(v.cols, v.rows, w, h);
    if (renderer_.width() != w || renderer_.height() != h || shown_ != Shown::HalfBlocks) {
      renderer_.resize(w, h, v.cols);
      shown_ = Shown::Nothing;
    }
    frame_.resize(static_cast<std::size_t>(w * h));
    build_halfblock_frame(m, w, h, frame_.data());
    return;
  }
  if (renderer_.width() != TEXT_COLS || renderer_.height() != v.pan.shown() || shown_ != Shown::Text) {
    renderer_.resize(TEXT_COLS, v.pan.shown(), v.cols);
    shown_ = Shown::Nothing;
  }
  // Holds all TEXT_ROWS even when fewer are shown, because send starts drawing pan.top() rows into
  // it.
  frame_.resize(TEXT_COLS * TEXT_ROWS);
  build_text_frame(m, ph.text_on, colours_, frame_.data());
  want_cursor_ = cursor_on_screen(m);
  cursor_col_ = m.cursor_col;
  cursor_row_ = m.cursor_row;
}

void FrameOut::send_too_small(int cols, int rows, int need_cols, int need_rows) {
  if (shown_ == Shown::Message && message_cols_ == cols && message_rows_ == rows) return;
  out_.clear();
  append_too_small_note(cols, rows, need_cols, need_rows, out_);
  shown_ = Shown::Message;
  message_cols_ = cols;
  message_rows_ = rows;
  renderer_.invalidate();
  tty::write_all(out_);
}

void FrameOut::send(const Machine& m, const Damage& damage, const FrameView& v) {
  out_.clear();
  if (sixels(m, v.caps)) {
    // Later images overpaint the last one from the home position, so only a change of kind clears
    // the screen.
    if (shown_ != Shown::Sixel) out_ += "\x1b[0m\x1b[H\x1b[2J";
    out_ += "\x1b[?25l\x1b[H";
    const int cell_w = v.caps.cell_w(), cell_h = v.caps.cell_h();
    // Doubling needs room for the full screen plus one spare cell row; a cell size of 0 gives 1.
    int scale = (cell_h > 0 && cell_w > 0 && v.rows * cell_h >= SCREEN_HEIGHT + cell_h && v.cols * cell_w >= SCREEN_WIDTH) ? 2 : 1;
    sixel_.encode(m.framebuffer, m.palette, scale, out_);
    shown_ = Shown::Sixel;
    renderer_.invalidate();
    tty::write_all(out_);
    return;
  }
  if (shown_ == Shown::Nothing || shown_ == Shown::Message || shown_ == Shown::Sixel)
    renderer_.invalidate();
  if (m.video_mode == 0x13)
    renderer_.draw(frame_.data(), out_);  // half blocks: each cell averages several pixel rows
  else
    renderer_.draw(frame_.data() + v.pan.top() * TEXT_COLS, damage, out_);
  if (m.video_mode == 0x13) {
    shown_ = Shown::HalfBlocks;
    renderer_.cursor(false, 0, 0, out_);
  } else {
    shown_ = Shown::Text;
    // With top() at 5, cursor row 7 is drawn at 2, while row 3 gives -2 and is hidden.
    const int row = cursor_row_ - v.pan.top();
    const bool in_view = row >= 0 && row < v.pan.shown();
    renderer_.cursor(want_cursor_ && in_view, cursor_col_, row, out_);
  }
  if (!out_.empty()) tty::write_all(out_);
}

}  // namespace pc::term
