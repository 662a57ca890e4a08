// What the terminal offers beyond xterm's basics, learnt from its answers to
// queries sent at start: the kitty keyboard protocol (key releases, used
// while keyboard pointer mode is on), sixel graphics, pixel mouse positions
// and the size of a cell. Pure state: the mode changes it calls for are
// appended to a string for the caller to send.
#pragma once
#include <cstdint>
#include <string>

#include "pc/term/decoder.h"

namespace pc::term {

class Caps {
 public:
  // The queries, sent once at start. The device attributes come last:
  // nearly every terminal answers them, so their answer ends the wait for
  // answers.
  static constexpr char QUERIES[] = "\x1b[?u\x1b[?1016$p\x1b[16t\x1b[>c\x1b[c";
  // GNU screen before 5.0, while the mouse is reported, holds a lone ESC
  // from the terminal it runs in until the next byte comes, for ever. A
  // question passed through to that terminal makes its answer that byte:
  // ESC_POLL is sent every ESC_POLL_MS there, and its answer is dropped.
  static constexpr char ESC_POLL[] = "\x1bP\x1b[5n\x1b\\";
  static constexpr int ESC_POLL_MS = 200;
  // Answers are bounded before any arithmetic: no cell is larger than this
  // many pixels.
  static constexpr int MAX_CELL_PIXELS = 512;

  // Whether the terminal is a multiplexer (tmux, GNU screen), from TERM and
  // the variables they set (null when not set). Such a one passes on Alt as
  // the terminal it runs in sends it, which may be 8-bit meta.
  static bool multiplexer(const char* term, const char* tmux, const char* sty);
  // Whether the terminal keeps a stack of window titles (CSI 22;0 t pushes,
  // CSI 23;0 t pops), from TERM: rxvt-unicode and st have none, so a title
  // set there would outlast the editor.
  static bool keeps_titles(const char* term);

  // Takes an answer (an event that is neither a key nor a mouse report);
  // true when it was the last one the queries ask for.
  bool take_answer(const Event& e);
  // The queries (QUERIES) and an ESC_POLL were sent at `now`.
  void queries_sent(std::int64_t now) { queries_at_ = now; }
  void poll_sent(std::int64_t now);
  // Until when answers still owed to the queries and polls may come, so
  // that the terminal is not given back to the shell (which would take
  // them for typing) before; -1 when none is owed. A poll's answer counts
  // only where the terminal has answered one before, and every answer gets
  // InputAssembler::ANSWER_WAIT_MS.
  std::int64_t answers_due_until() const;
  // The cell size from a terminal size given in cells and pixels (pixels
  // 0: not reported).
  void take_window_size(int cols, int rows, int xpixel, int ypixel);

  // Appends what turns on pixel positions once they are offered and the
  // cell size is known, and the kitty key flags on or off as want_kitty
  // asks (only where they are offered).
  void update_modes(bool want_kitty, std::string& out);
  void set_kitty(bool on, std::string& out);
  // Appends the modes that were on, for a terminal entered again.
  void append_modes_on(std::string& out) const;
  // Appends the question for the cell size, where pixel positions are on
  // (a resize may come with a new font size).
  void append_cell_size_query(std::string& out) const;

  bool kitty_on() const { return kitty_on_; }
  bool holds_lone_esc() const { return holds_lone_esc_; }
  bool sixel_offered() const { return sixel_offered_; }
  // Mouse reports come in pixels of a known cell size.
  bool pixel_positions() const { return pixels_on_ && cell_w_ > 0 && cell_h_ > 0; }
  int cell_w() const { return cell_w_; }
  int cell_h() const { return cell_h_; }

 private:
  bool kitty_offered_ = false;
  bool kitty_on_ = false;
  bool sixel_offered_ = false;
  bool holds_lone_esc_ = false;
  bool pixels_offered_ = false;
  bool pixels_on_ = false;
  int cell_w_ = 0, cell_h_ = 0;
  std::int64_t queries_at_ = -1;  // -1: not sent, or their last answer came
  std::int64_t last_poll_at_ = -1;
  int polls_owed_ = 0;
  bool polls_answered_ = false;
};

}  // namespace pc::term
