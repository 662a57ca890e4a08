/*
 * Records what the terminal's replies reveal and turns that record into escape sequences. Replies
 * go one at a time through take_answer, which switches nothing on; update_modes acts later on what
 * was gathered. The flags for active modes change as their sequences are appended, so the caller
 * must send the string for record and terminal to agree.
 */
#include "pc/term/caps.h"

#include <algorithm>
#include <cstring>

#include "pc/term/tty.h"

namespace pc::term {

namespace {
const char kPixelsOn[] = "\x1b[?1016h";
// Disambiguated keys, event types, every key as an escape code.
const char kKittyPush[] = "\x1b[>11u";
}  // namespace

bool Caps::multiplexer(const char* term, const char* tmux, const char* sty) {
  if ((tmux && *tmux) || (sty && *sty)) return true;
  if (!term) return false;
  return std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0;
}

bool Caps::keeps_titles(const char* term) {
  if (!term) return true;
  if (std::strncmp(term, "rxvt", 4) == 0) return false;
  // A bare prefix test would be too wide: "st-256color" matches here, while "sterm" does not.
  return !(std::strcmp(term, "st") == 0 || std::strncmp(term, "st-", 3) == 0);
}

bool Caps::take_answer(const Event& e) {
  switch (e.type) {
    case EventType::KittyFlags: kitty_offered_ = true; break;
    case EventType::Attributes:
      sixel_offered_ = e.value == 1;
      queries_at_ = -1;
      return true;
    case EventType::StatusReport:
      polls_answered_ = true;
      // A report nobody asked for must not take the count below zero, or it would hide the next
      // poll owed.
      if (polls_owed_ > 0) --polls_owed_;
      break;
    case EventType::TerminalId:  // 83 is 'S', for screen; version 50000 is 5.0.0
      holds_lone_esc_ = e.value == 83 && e.value2 < 50000;
      break;
    case EventType::ModeReport:
      // 1 is set and 2 is reset, so the mode can be switched; 0 is unknown, 3 and 4 are permanent.
      if (e.value == 1016 && (e.value2 == 1 || e.value2 == 2)) pixels_offered_ = true;
      break;
    case EventType::CellSize:
      if (e.value > 0 && e.value2 > 0 && e.value <= MAX_CELL_PIXELS && e.value2 <= MAX_CELL_PIXELS) {
        cell_w_ = e.value;
        cell_h_ = e.value2;
      }
      break;
    default: break;
  }
  return false;
}

void Caps::poll_sent(std::int64_t now) {
  ++polls_owed_;
  last_poll_at_ = now;
}

std::int64_t Caps::answers_due_until() const {
  std::int64_t until = -1;
  if (queries_at_ >= 0) until = queries_at_ + InputAssembler::ANSWER_WAIT_MS;
  // The later deadline wins: queries at 1000 and a poll at 1200 give 1200 plus the wait.
  if (polls_owed_ > 0 && polls_answered_) until = std::max(until, last_poll_at_ + InputAssembler::ANSWER_WAIT_MS);
  return until;
}

void Caps::take_window_size(int cols, int rows, int xpixel, int ypixel) {
  if (cols <= 0 || rows <= 0 || xpixel <= 0 || ypixel <= 0) return;
  // Rounds down: 805 pixels over 80 columns give 10. Fewer pixels than columns give 0, which
  // counts as unknown.
  cell_w_ = std::min(xpixel / cols, MAX_CELL_PIXELS);
  cell_h_ = std::min(ypixel / rows, MAX_CELL_PIXELS);
}

void Caps::update_modes(bool want_kitty, std::string& out) {
  if (pixels_offered_ && cell_w_ > 0 && cell_h_ > 0 && !pixels_on_) {
    pixels_on_ = true;
    out += kPixelsOn;
  }
  set_kitty(kitty_offered_ && want_kitty, out);
}

void Caps::set_kitty(bool on, std::string& out) {
  // Push and pop work on a stack in the terminal, so a repeated push would need a second pop.
  if (on == kitty_on_) return;
  kitty_on_ = on;
  out += on ? kKittyPush : tty::KITTY_POP;
}

void Caps::append_modes_on(std::string& out) const {
  // Replays from the flags, since update_modes appends nothing for a mode already marked on.
  if (pixels_on_) out += kPixelsOn;
  if (kitty_on_) out += kKittyPush;
}

void Caps::append_cell_size_query(std::string& out) const {
  if (pixels_on_) out += "\x1b[16t";
}

}  // namespace pc::term
