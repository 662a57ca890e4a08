// The terminal front end: the PC's screen in an xterm-compatible terminal
// (the alternate screen in raw mode), input from its keyboard and mouse.
// It registers itself as "terminal" and opens on standard input and output.
// The glue of the terminal's parts: tty (the device), caps (what it
// offers), the decoder and input_map (its input), frame_out (its picture).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/machine.h"
#include "pc/screen_front_end.h"
#include "pc/term/caps.h"
#include "pc/term/colour_choice.h"
#include "pc/term/decoder.h"
#include "pc/term/frame_out.h"
#include "pc/term/input_map.h"
#include "pc/term/osc52.h"
#include "pc/term/tty.h"
#include "pc/term/view_pan.h"
#include "pc/wakeup.h"

namespace pc::term {

namespace {

constexpr int FRAME_MS = 16;          // at most one frame this often
constexpr int SIXEL_FRAME_MS = 200;   // a whole sixel image each time: less often
// A terminal smaller than the text screen is asked to grow; the note that
// it is too small shows only if it has not grown after this long.
constexpr int GROW_WAIT_MS = 1000;
// The fewest rows that show the screen: with one row fewer than it has, the
// view pans to the row that is needed.
constexpr int MIN_TEXT_ROWS = TEXT_ROWS - 1;

class TerminalFrontEnd final : public ScreenFrontEnd {
 public:
  TerminalFrontEnd() = default;
  ~TerminalFrontEnd() override { close(); }

  bool open(std::string& error);
  void suspend(const Machine& m) override;
  void resume(const Machine& m) override;
  void set_title(const char* file_name) override;
  void set_clipboard_text(const char* utf8) override;
  ChildTerminal child_terminal() const override { return ChildTerminal::terminal; }

 protected:
  void deliver(const Machine& m) override;
  void present(const Machine& m, const Damage& damage, BlinkPhase ph) override;
  bool wait(int timeout_ms) override { return wait_input(timeout_ms); }
  int frame_interval_ms(const Machine& m) const override { return sixels(m) ? SIXEL_FRAME_MS : FRAME_MS; }
  std::int64_t own_deadline() const override;
  bool blinks_own_cursor() const override { return true; }

 private:
  void close();
  void take_late_answers();
  void send_title();
  void enter();          // raw mode, alternate screen, mouse modes
  void query_size();
  void read_input();
  void answer(const Event& e, const Machine& m);
  void check_resize();
  void ask_to_grow();
  bool too_small(const Machine& m) const {
    return m.video_mode != 0x13 && (cols_ < TEXT_COLS || rows_ < MIN_TEXT_ROWS);
  }
  // Pans the view of a short terminal to show screen row `row`.
  void follow(int row);
  void follow_pointer_and_cursor(const Machine& m);
  void update_modes(const Machine& m);
  bool wait_input(int timeout_ms);

  bool sixels(const Machine& m) const { return frame_out_.sixels(m, caps_); }
  void write_out() { tty::write_all(out_); }

  int cols_ = TEXT_COLS, rows_ = TEXT_ROWS;
  std::string title_;  // the file name in the window title
  bool open_ = false;
  bool hung_up_ = false;
  bool titles_ = true;  // the window title can be given back at the end

  std::string out_;
  FrameOut frame_out_;
  ViewPan pan_;
  // Where the pointer (in keyboard pointer mode) and the text cursor stood
  // when the view last looked: it follows them only as they move.
  int followed_pointer_ = -1, followed_cursor_ = -1;
  std::int64_t grow_until_ = -1;  // asked to grow: the note waits until then
  std::int64_t esc_poll_due_ = -1;  // see Caps::ESC_POLL

  InputAssembler input_;
  std::vector<Event> decoded_;
  InputMap map_;

  Caps caps_;
};

bool TerminalFrontEnd::open(std::string& error) {
  if (!tty::open(error)) return false;
  frame_out_.set_colours(colours_to_send(std::getenv("COLORTERM")));
  titles_ = Caps::keeps_titles(std::getenv("TERM"));
  input_.set_latin1_meta(Caps::multiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY")));
  enter();
  // Ask what the terminal offers; the answers come in with the input. Until
  // they come (or a while has passed) a fragment of an answer is never
  // taken for keys.
  out_ = Caps::QUERIES;
  write_out();
  input_.expect_answers(now_ms());
  caps_.queries_sent(now_ms());
  ask_to_grow();
  open_ = true;
  return true;
}

void TerminalFrontEnd::enter() {
  tty::enter_raw();
  out_ = "\x1b[22;0t\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J"
         "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  // Alt as an ESC prefix (xterm sends an 8-bit character by default, which
  // would type instead of giving the Alt word); the user's setting comes back.
  out_ += "\x1b[?1036s\x1b[?1036h";
  caps_.append_modes_on(out_);
  write_out();
  if (!title_.empty()) send_title();
  query_size();
  display_invalidate();
  frame_out_.forget_shown();
}

void TerminalFrontEnd::close() {
  if (!open_) return;
  open_ = false;
  tty::leave_screen();
  take_late_answers();
  tty::close();
}

// Answers still owed to the editor's questions (a poll sent just before the
// end, say) are read and dropped while the line settings are still raw:
// once the terminal is the shell's again, they would be typed there.
void TerminalFrontEnd::take_late_answers() {
  input_.expect_answers(now_ms());  // a fragment waits for the rest of its answer
  while (tty::held()) {
    const std::int64_t until = caps_.answers_due_until(), now = now_ms();
    if (until < 0 || now >= until) return;
    struct pollfd p = {tty::in_fd(), POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(until - now));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    read_input();
    decoded_.clear();
    input_.take(now_ms(), decoded_);
    for (const Event& e : decoded_)
      if (e.type != EventType::Key && e.type != EventType::Mouse) caps_.take_answer(e);
  }
}

void TerminalFrontEnd::query_size() {
  tty::Size s;
  if (!tty::size(s)) return;
  cols_ = s.cols;
  rows_ = s.rows;
  pan_.set_rows(rows_);
  caps_.take_window_size(s.cols, s.rows, s.xpixel, s.ypixel);
}

void TerminalFrontEnd::suspend(const Machine&) {
  if (!tty::held()) return;
  out_.clear();
  caps_.set_kitty(false, out_);
  tty::set_kitty_pushed(false);
  if (!out_.empty()) write_out();
  tty::leave_screen();
  take_late_answers();
  tty::give_back();
}

void TerminalFrontEnd::resume(const Machine& m) {
  if (tty::held() || !open_) return;
  // The settings saved at start stay the ones given back at the end, even
  // when the shell left the terminal otherwise.
  enter();
  update_modes(m);
}

void TerminalFrontEnd::set_title(const char* file_name) {
  // The name as the status line shows it, in code page 437.
  const std::size_t n = file_name ? std::strlen(file_name) : 0;
  title_.assign(n, '\0');
  if (n > 0) title_.resize(static_cast<std::size_t>(utf8_to_screen(file_name, title_.data(), static_cast<int>(n))));
  send_title();
}

void TerminalFrontEnd::send_title() {
  if (!tty::held() || !titles_) return;
  out_ = "\x1b]2;ZEB - ";
  for (const char* p = title_.c_str(); *p; ++p) {
    auto b = static_cast<std::uint8_t>(*p);
    if (b < 0x20 || b == 0x7F) continue;  // no control bytes into the title
    char buf[4];
    out_.append(buf, static_cast<std::size_t>(utf8_encode(cp437_to_unicode(b), buf)));
  }
  out_ += "\x07";
  write_out();
}

// A terminal that does not take OSC 52 ignores it.
void TerminalFrontEnd::set_clipboard_text(const char* utf8) {
  if (!tty::held()) return;
  out_ = osc52_sequence(utf8);
  write_out();
}

// ---- input ----

void TerminalFrontEnd::read_input() {
  if (!tty::held()) return;
  std::uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::read(tty::in_fd(), buf, sizeof buf);
    if (n > 0) {
      input_.feed(buf, static_cast<std::size_t>(n), now_ms());
      if (n < static_cast<ssize_t>(sizeof buf)) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

void TerminalFrontEnd::answer(const Event& e, const Machine& m) {
  if (caps_.take_answer(e)) input_.answers_done();
  update_modes(m);
}

// Pixel positions once the terminal offers them and the cell size is known;
// the kitty key flags while keyboard pointer mode is on.
void TerminalFrontEnd::update_modes(const Machine& m) {
  if (!tty::held()) return;
  out_.clear();
  caps_.update_modes(m.keyboard_handler != nullptr, out_);
  tty::set_kitty_pushed(caps_.kitty_on());
  if (!out_.empty()) write_out();
}

// Everything decoded goes to the input queue, which lets the program see a
// quick click's press before its release.
void TerminalFrontEnd::deliver(const Machine& m) {
  const std::int64_t now = now_ms();
  if (tty::take_continued()) resume(m);  // given back for a stop
  check_resize();
  if (grow_until_ >= 0 && now >= grow_until_) {
    grow_until_ = -1;  // not grown: the note shows
    display_invalidate();
  }
  if (caps_.holds_lone_esc() && tty::held()) {
    if (esc_poll_due_ < 0) esc_poll_due_ = now + Caps::ESC_POLL_MS;
    if (now >= esc_poll_due_) {
      tty::write_all(Caps::ESC_POLL, sizeof Caps::ESC_POLL - 1);
      caps_.poll_sent(now);
      esc_poll_due_ = now + Caps::ESC_POLL_MS;
    }
  }
  read_input();
  decoded_.clear();
  input_.take(now, decoded_);
  update_modes(m);
  const bool unseen = too_small(m);
  for (const Event& e : decoded_) {
    if (e.type != EventType::Key && e.type != EventType::Mouse) {
      answer(e, m);
      continue;
    }
    InputContext c;
    c.pointer_mode = m.keyboard_handler != nullptr;
    c.graphics = m.video_mode == 0x13;
    c.unseen = unseen;
    if (caps_.pixel_positions()) {
      c.cell_w = caps_.cell_w();
      c.cell_h = caps_.cell_h();
    }
    if (!c.graphics) {
      // The mouse moving with no button down onto the view's first or last
      // row pans it; a press or a drag acts on the row it was made on.
      if (e.type == EventType::Mouse && e.motion && e.button == 3 && !e.wheel) {
        const int t = c.cell_h > 0 ? (std::max(e.y, 1) - 1) / c.cell_h : std::max(e.y, 1) - 1;
        follow(pan_.screen_row(t));
      }
      c.row_offset = pan_.top();
    }
    map_.deliver(e, c, now);
  }
  map_.release_due(now);
}

std::int64_t TerminalFrontEnd::own_deadline() const {
  std::int64_t d = -1;
  auto take = [&d](std::int64_t t) {
    if (t >= 0 && (d < 0 || t < d)) d = t;
  };
  take(input_.deadline());
  take(grow_until_);
  take(map_.deadline());
  if (caps_.holds_lone_esc() && tty::held()) take(esc_poll_due_);
  return d;
}

// Waits for input, a resize or the timeout (negative: none). Returns true
// when something arrived.
bool TerminalFrontEnd::wait_input(int timeout_ms) {
  const int wake = wakeup_fd();
  if (hung_up_) {
    if (timeout_ms < 0) timeout_ms = 1000;
    struct pollfd w = {wake, POLLIN, 0};
    if (::poll(&w, wake >= 0 ? 1 : 0, timeout_ms) > 0) drain_wakeup();
    return false;
  }
  struct pollfd fds[2] = {{tty::in_fd(), POLLIN, 0}, {wake, POLLIN, 0}};
  int n = ::poll(fds, wake >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return false;
  if (fds[1].revents & POLLIN) drain_wakeup();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // The terminal is gone. SIGHUP usually follows, but not when this is
    // not the terminal's session (setsid): end as the hang-up would.
    hung_up_ = true;
    if (end_requested() == 0) request_end(SIGHUP);
    return false;
  }
  if (fds[0].revents & POLLIN) read_input();
  return true;
}

// ---- output ----

void TerminalFrontEnd::check_resize() {
  if (!tty::take_resized()) return;
  int oc = cols_, orow = rows_;
  query_size();
  if (oc != cols_ || orow != rows_) {
    frame_out_.forget_shown();
    display_invalidate();
    if (cols_ >= TEXT_COLS && rows_ >= TEXT_ROWS) grow_until_ = -1;  // grown
  }
  // The font may have changed size with the window: ask the cell size again.
  if (tty::held()) {
    out_.clear();
    caps_.append_cell_size_query(out_);
    if (!out_.empty()) write_out();
  }
}

// A terminal smaller than the text screen (80 x 24 is a common default) is
// asked to grow to fit it; most terminals either do it at once or refuse.
void TerminalFrontEnd::ask_to_grow() {
  if (cols_ >= TEXT_COLS && rows_ >= TEXT_ROWS) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, "\x1b[8;%d;%dt", std::max(rows_, TEXT_ROWS), std::max(cols_, TEXT_COLS));
  out_ = buf;
  write_out();
  grow_until_ = now_ms() + GROW_WAIT_MS;
}

void TerminalFrontEnd::follow(int row) {
  if (!pan_.follow(row)) return;
  frame_out_.invalidate();
  display_invalidate();
}

// Keyboard pointer mode moves the pointer on the screen, not a mouse over
// the terminal: the view follows it. The text cursor is followed wherever
// it moves.
void TerminalFrontEnd::follow_pointer_and_cursor(const Machine& m) {
  const PointerCells& p = m.pointer;
  const int pointer = p.shown ? p.row * TEXT_COLS + p.col : -1;
  if (m.keyboard_handler != nullptr && pointer >= 0 && pointer != followed_pointer_) follow(p.row);
  followed_pointer_ = pointer;
  const int cursor = cursor_on_screen(m) ? m.cursor_row * TEXT_COLS + m.cursor_col : -1;
  if (cursor >= 0 && cursor != followed_cursor_) follow(m.cursor_row);
  followed_cursor_ = cursor;
}

// The terminal keeps its own cursor blinking, so only the text's blink
// phase matters here; of the text screen the renderer looks only at the
// damaged cells, and sends those that differ from what the terminal shows.
void TerminalFrontEnd::present(const Machine& m, const Damage& damage, BlinkPhase ph) {
  if (!tty::held()) {
    display_invalidate();  // nothing was shown
    return;
  }
  check_resize();
  // Too small for the screen: the note, unless the terminal was just asked
  // to grow.
  if (too_small(m)) {
    if (grow_until_ < 0) frame_out_.send_too_small(cols_, rows_, TEXT_COLS, MIN_TEXT_ROWS);
    return;
  }
  if (m.video_mode != 0x13) follow_pointer_and_cursor(m);
  const FrameView v{cols_, rows_, pan_, caps_};
  frame_out_.prepare(m, ph, v);
  frame_out_.send(m, damage, v);
}

std::unique_ptr<FrontEnd> open_terminal_front_end(std::string& error) {
  auto fe = std::make_unique<TerminalFrontEnd>();
  if (!fe->open(error)) return nullptr;
  return fe;
}

const bool registered = register_front_end("terminal", open_terminal_front_end);

}  // namespace

}  // namespace pc::term
