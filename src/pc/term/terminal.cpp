// The terminal front end: the PC's screen in an xterm-compatible terminal
// (the alternate screen in raw mode), input from its keyboard and mouse.
// It registers itself as "terminal" and opens on standard input and output.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "pc/signals.h"
#include "pc/term/decoder.h"
#include "pc/term/renderer.h"
#include "pc/term/sixel.h"

namespace pc::term {

namespace {

constexpr int FRAME_MS = 16;          // at most one frame this often
constexpr int SIXEL_FRAME_MS = 200;   // a whole sixel image each time: less often
constexpr int BLINK_MS = 267;         // a VGA blinks at about 1.9 Hz
constexpr int ESC_WAIT_MS = 50;       // a lone ESC is the Esc key after this
// Keyboard pointer mode without key releases: how long a key counts as
// held after its press (until the terminal's auto-repeat takes over) and
// after each repeat.
constexpr int MOVE_FIRST_HOLD_MS = 60;
constexpr int MOVE_REPEAT_HOLD_MS = 120;
constexpr int BUTTON_FIRST_HOLD_MS = 700;
constexpr int BUTTON_REPEAT_HOLD_MS = 250;
constexpr int CLICK_HOLD_MS = 150;

// ---- what the signal handlers may touch ----
volatile std::sig_atomic_t g_active = 0;       // the terminal is ours
volatile std::sig_atomic_t g_kitty_pushed = 0;  // the kitty key flags are pushed
volatile std::sig_atomic_t g_winch = 0;
int g_in_fd = 0;
int g_out_fd = 1;
int g_wake_fd[2] = {-1, -1};
struct termios g_saved_termios;

const char kResetModes[] =
    "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
const char kKittyPop[] = "\x1b[<u";
const char kResetScreen[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

void write_all_raw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf = {fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Gives the terminal back: modes off, main screen, cursor, saved line
// settings. Only async-signal-safe calls.
void restore_terminal() {
  if (!g_active) return;
  g_active = 0;
  write_all_raw(g_out_fd, kResetModes, sizeof kResetModes - 1);
  if (g_kitty_pushed) write_all_raw(g_out_fd, kKittyPop, sizeof kKittyPop - 1);
  write_all_raw(g_out_fd, kResetScreen, sizeof kResetScreen - 1);
  ::tcsetattr(g_in_fd, TCSANOW, &g_saved_termios);
}

void on_winch(int) {
  int saved_errno = errno;
  g_winch = 1;
  if (g_wake_fd[1] >= 0) {
    char c = 'w';
    ssize_t r = ::write(g_wake_fd[1], &c, 1);
    (void)r;
  }
  errno = saved_errno;
}

void at_exit_restore() { restore_terminal(); }

std::uint16_t button_bit(int button) {
  switch (button) {
    case 0: return 1;
    case 2: return 2;
    case 1: return 4;
    default: return 0;
  }
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  TerminalFrontEnd() = default;
  ~TerminalFrontEnd() override { close(); }

  bool open(std::string& error);
  void pump() override;
  void idle(const Machine& m, std::int64_t wake_ms) override;
  void pace(const Machine& m, std::int64_t until_ms) override;
  void refresh(const Machine& m) override;
  void suspend() override;
  void resume() override;
  void set_title(const char* file_name) override;
  ChildTerminal child_terminal() const override { return ChildTerminal::terminal; }

 private:
  struct Held {
    bool down = false;
    bool extended = false;
    std::int64_t until = 0;
    std::uint64_t after_pump = 0;  // not released in the pump that pressed it
  };

  void close();
  void send_title();
  void enter();          // raw mode, alternate screen, mouse modes
  void query_size();
  void read_input();
  void decode_input(std::int64_t now);
  void answer(const Event& e);
  bool deliver(const Event& e, std::int64_t now);  // true: a transition, stop here
  bool deliver_key(const Event& e, std::int64_t now);
  bool deliver_mouse(const Event& e);
  bool drop_unseen(const Event& e);  // true: the event is not delivered
  void check_resize();
  void hold(std::uint8_t scan, bool extended, std::int64_t until);
  bool release_due(std::int64_t now);
  void set_kitty(bool on);
  void update_modes();
  bool wait_input(int timeout_ms);
  std::int64_t next_deadline() const;

  bool prepare(const Machine& m, std::int64_t now);  // true when the terminal is behind
  bool sixels(const Machine& m) { return m.video_mode == 0x13 && sixel_offered_ && sixel_.available(); }
  int frame_ms(const Machine& m) { return sixels(m) ? SIXEL_FRAME_MS : FRAME_MS; }
  void send(const Machine& m, std::int64_t now);
  void write_out() { write_all_raw(g_out_fd, out_.data(), out_.size()); }

  int cols_ = 80, rows_ = 25;
  std::string title_;  // the file name in the window title
  int wake_read_ = -1;
  bool open_ = false;
  bool hung_up_ = false;

  Renderer renderer_;
  GlyphMap glyphs_;
  std::vector<OutCell> frame_;
  std::string out_;
  enum class Shown { Nothing, Text, Message, HalfBlocks, Sixel } shown_ = Shown::Nothing;
  bool want_cursor_ = false;
  int cursor_col_ = 0, cursor_row_ = 0;
  bool cursor_sent_ = false;
  int cursor_sent_col_ = -1, cursor_sent_row_ = -1;
  int message_cols_ = 0, message_rows_ = 0;
  // Mode 13h as sixels: framebuffer and palette as wanted and as shown.
  std::vector<std::uint8_t> gfx_want_, gfx_shown_;

  std::int64_t last_frame_ = 0;
  bool blink_on_ = true;
  bool any_blink_ = false;
  std::int64_t next_blink_ = -1;

  std::vector<std::uint8_t> inbuf_;
  std::int64_t esc_since_ = -1;
  std::deque<Event> queue_;
  std::vector<Event> decoded_;
  std::uint64_t pumps_ = 0;

  std::uint16_t buttons_ = 0;
  Held held_[128];

  // What the terminal offers, learnt from the answers to our queries.
  bool kitty_offered_ = false;
  bool kitty_on_ = false;
  bool sixel_offered_ = false;
  bool pixels_offered_ = false;
  bool pixels_on_ = false;
  int cell_w_ = 0, cell_h_ = 0;
  Sixel sixel_;
};

bool TerminalFrontEnd::open(std::string& error) {
  if (!::isatty(0) || !::isatty(1)) {
    error = "standard input and output are not a terminal";
    return false;
  }
  if (::tcgetattr(0, &g_saved_termios) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  g_in_fd = 0;
  g_out_fd = 1;
  if (::pipe(g_wake_fd) == 0) {
    for (int fd : g_wake_fd) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wake_read_ = g_wake_fd[0];
  }
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(at_exit_restore);
    exit_hook = true;
  }
  // A signal that ends the process gives the terminal back first.
  install_signal_handlers();
  set_terminal_give_back(restore_terminal);
  set_resize_handler(on_winch);
  set_signal_wake_fd(g_wake_fd[1]);

  out_.reserve(1 << 16);
  inbuf_.reserve(4096);
  gfx_shown_.assign(GFX_BYTES + PALETTE_BYTES, 0);
  gfx_want_.assign(GFX_BYTES + PALETTE_BYTES, 0);
  enter();
  // Ask what the terminal offers; the answers come in with the input. The
  // device attributes come last: every terminal answers them.
  out_ = "\x1b[?u\x1b[?1016$p\x1b[16t\x1b[c";
  write_out();
  open_ = true;
  return true;
}

void TerminalFrontEnd::enter() {
  struct termios raw = g_saved_termios;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;  // reads never wait: poll() does the waiting
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(g_in_fd, TCSANOW, &raw);
  out_ = "\x1b[22;0t\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J"
         "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  if (pixels_on_) out_ += "\x1b[?1016h";
  if (kitty_on_) out_ += "\x1b[>11u";
  g_active = 1;
  write_out();
  if (!title_.empty()) send_title();
  query_size();
  renderer_.invalidate();
  shown_ = Shown::Nothing;
  cursor_sent_ = false;
  cursor_sent_row_ = -1;
}

void TerminalFrontEnd::close() {
  if (!open_) return;
  open_ = false;
  restore_terminal();
  g_kitty_pushed = 0;
  set_signal_wake_fd(-1);
  set_resize_handler(nullptr);
  set_terminal_give_back(nullptr);
  uninstall_signal_handlers();
  for (int& fd : g_wake_fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  wake_read_ = -1;
}

void TerminalFrontEnd::query_size() {
  struct winsize ws{};
  if (::ioctl(g_out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      cell_w_ = ws.ws_xpixel / cols_;
      cell_h_ = ws.ws_ypixel / rows_;
    }
  }
}

void TerminalFrontEnd::suspend() {
  if (!g_active) return;
  set_kitty(false);
  restore_terminal();
}

void TerminalFrontEnd::resume() {
  if (g_active || !open_) return;
  // The settings saved at start stay the ones given back at the end, even
  // when the shell left the terminal otherwise.
  enter();
  update_modes();
}

void TerminalFrontEnd::set_title(const char* file_name) {
  // The name as the status line shows it, in code page 437.
  const std::size_t n = file_name ? std::strlen(file_name) : 0;
  title_.assign(n, '\0');
  if (n > 0) title_.resize(static_cast<std::size_t>(utf8_to_screen(file_name, title_.data(), static_cast<int>(n))));
  send_title();
}

void TerminalFrontEnd::send_title() {
  if (!g_active) return;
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

// ---- input ----

void TerminalFrontEnd::read_input() {
  if (!g_active) return;
  std::uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::read(g_in_fd, buf, sizeof buf);
    if (n > 0) {
      inbuf_.insert(inbuf_.end(), buf, buf + n);
      if (n < static_cast<ssize_t>(sizeof buf)) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

void TerminalFrontEnd::decode_input(std::int64_t now) {
  if (inbuf_.empty()) return;
  bool flush = esc_since_ >= 0 && now - esc_since_ >= ESC_WAIT_MS;
  decoded_.clear();
  std::size_t used = decode(inbuf_.data(), inbuf_.size(), flush, decoded_);
  inbuf_.erase(inbuf_.begin(), inbuf_.begin() + static_cast<std::ptrdiff_t>(used));
  if (inbuf_.empty())
    esc_since_ = -1;
  else if (esc_since_ < 0 || used > 0)
    esc_since_ = now;
  for (const Event& e : decoded_) {
    if (e.type == EventType::Key || e.type == EventType::Mouse)
      queue_.push_back(e);
    else
      answer(e);
  }
}

void TerminalFrontEnd::answer(const Event& e) {
  switch (e.type) {
    case EventType::KittyFlags: kitty_offered_ = true; break;
    case EventType::Attributes: sixel_offered_ = e.value == 1; break;
    case EventType::ModeReport:
      if (e.value == 1016 && (e.value2 == 1 || e.value2 == 2)) pixels_offered_ = true;
      break;
    case EventType::CellSize:
      if (e.value > 0 && e.value2 > 0) {
        cell_w_ = e.value;
        cell_h_ = e.value2;
      }
      break;
    default: break;
  }
  update_modes();
}

void TerminalFrontEnd::set_kitty(bool on) {
  if (on == kitty_on_ || !g_active) return;
  kitty_on_ = on;
  if (on) {
    // Disambiguated keys, event types, every key as an escape code.
    out_ = "\x1b[>11u";
    g_kitty_pushed = 1;
  } else {
    out_ = kKittyPop;
    g_kitty_pushed = 0;
  }
  write_out();
}

// Pixel positions once the terminal offers them and the cell size is known;
// the kitty key flags while keyboard pointer mode is on.
void TerminalFrontEnd::update_modes() {
  if (!g_active) return;
  if (pixels_offered_ && cell_w_ > 0 && cell_h_ > 0 && !pixels_on_) {
    pixels_on_ = true;
    out_ = "\x1b[?1016h";
    write_out();
  }
  set_kitty(kitty_offered_ && machine.keyboard_handler != nullptr);
}

void TerminalFrontEnd::hold(std::uint8_t scan, bool extended, std::int64_t until) {
  Held& h = held_[scan & 0x7F];
  if (!h.down) {
    event_key_press(scan, 0, extended);
    h.down = true;
    h.extended = extended;
    h.after_pump = pumps_;
  }
  h.until = std::max(h.until, until);
}

bool TerminalFrontEnd::release_due(std::int64_t now) {
  bool any = false;
  for (int s = 0; s < 128; ++s) {
    Held& h = held_[s];
    if (h.down && h.until <= now && pumps_ > h.after_pump) {
      h.down = false;
      h.until = 0;
      event_key_release(static_cast<std::uint8_t>(s), h.extended);
      any = true;
    }
  }
  return any;
}

bool TerminalFrontEnd::deliver_key(const Event& e, std::int64_t now) {
  bool pointer_mode = machine.keyboard_handler != nullptr;
  if (!pointer_mode) {
    if (e.action == KeyAction::Release) {
      event_key_release(e.scan, e.extended);
      return false;
    }
    if (e.word == 0 && e.scan == 0) return false;
    if (e.word != 0) event_key_press(e.scan, e.word, e.extended);
    if (e.action == KeyAction::Tap) event_key_release(e.scan, e.extended);
    return false;
  }
  if (e.scan == 0) return false;
  if (e.action != KeyAction::Tap) {  // the terminal reports presses and releases
    Held& h = held_[e.scan & 0x7F];
    h.down = false;
    if (e.action == KeyAction::Release)
      event_key_release(e.scan, e.extended);
    else
      event_key_press(e.scan, e.word, e.extended);
    return true;
  }
  // No releases from this terminal: keys count as held while it repeats them.
  bool arrow = e.scan == SCAN_UP || e.scan == SCAN_DOWN || e.scan == SCAN_LEFT ||
               e.scan == SCAN_RIGHT;
  if (arrow) {
    bool first = !held_[e.scan].down;
    if (e.mods & MOD_CTRL)
      hold(SCAN_CTRL, false, now + (held_[SCAN_CTRL].down ? BUTTON_REPEAT_HOLD_MS : BUTTON_FIRST_HOLD_MS));
    if (e.mods & MOD_ALT)
      hold(SCAN_ALT, false, now + (held_[SCAN_ALT].down ? BUTTON_REPEAT_HOLD_MS : BUTTON_FIRST_HOLD_MS));
    hold(e.scan, e.extended, now + (first ? MOVE_FIRST_HOLD_MS : MOVE_REPEAT_HOLD_MS));
    return first;
  }
  if (e.scan == SCAN_SPACE || e.scan == SCAN_ENTER) {
    std::uint8_t button = e.scan == SCAN_SPACE ? SCAN_CTRL : SCAN_ALT;
    bool first = !held_[button].down;
    hold(button, false, now + CLICK_HOLD_MS);
    return first;
  }
  // Tab and the rest: down now, up at the next poll.
  hold(e.scan, e.extended, now);
  return true;
}

bool TerminalFrontEnd::deliver_mouse(const Event& e) {
  int x, y;
  if (pixels_on_ && cell_w_ > 0 && cell_h_ > 0) {
    x = (e.x - 1) * 8 / cell_w_;
    y = (e.y - 1) * 16 / cell_h_;
  } else {
    x = (e.x - 1) * 8 + 4;
    y = (e.y - 1) * 16 + 8;
  }
  // In a terminal larger than the text screen, the cells right of it and
  // below it show nothing: a press there is not a press on the screen's
  // last column or row. Drags that leave the screen stay at its edge.
  const bool beside = machine.video_mode != 0x13 && (x >= 640 || y >= 400);
  event_mouse_position(std::clamp(x, 0, 639), std::clamp(y, 0, 399));
  if (e.wheel) return false;
  std::uint16_t b = buttons_;
  if (e.release) {
    if (e.button == 3)
      b = 0;
    else
      b = static_cast<std::uint16_t>(b & ~button_bit(e.button));
  } else if (!e.motion) {
    if (beside) return false;
    b = static_cast<std::uint16_t>(b | button_bit(e.button));
  } else if (e.button == 3) {
    b = 0;  // moving with no button down: any release we missed is over
  }
  if (b == buttons_) return false;
  buttons_ = b;
  event_mouse_buttons(b);
  return true;
}

bool TerminalFrontEnd::deliver(const Event& e, std::int64_t now) {
  if (e.type == EventType::Key) return deliver_key(e, now);
  return deliver_mouse(e);
}

// While the terminal is too small for the text screen the user sees only
// the message: presses and keys would act on a screen nobody can see, so
// they are dropped. Releases still come through, so that nothing stays held.
bool TerminalFrontEnd::drop_unseen(const Event& e) {
  if (e.type == EventType::Key) return e.action != KeyAction::Release;
  if (buttons_ != 0) {
    buttons_ = 0;
    event_mouse_buttons(0);
  }
  return true;
}

void TerminalFrontEnd::pump() {
  ++pumps_;
  std::int64_t now = now_ms();
  check_resize();
  read_input();
  decode_input(now);
  update_modes();
  if (release_due(now)) return;
  const bool unseen = machine.video_mode != 0x13 && (cols_ < TEXT_COLS || rows_ < TEXT_ROWS);
  // One change of buttons or held keys per query, so that the editor sees a
  // press and its release at different polls.
  while (!queue_.empty()) {
    Event e = queue_.front();
    queue_.pop_front();
    if (unseen && drop_unseen(e)) continue;
    if (deliver(e, now)) break;
  }
}

std::int64_t TerminalFrontEnd::next_deadline() const {
  std::int64_t d = -1;
  auto take = [&d](std::int64_t t) {
    if (t >= 0 && (d < 0 || t < d)) d = t;
  };
  if (any_blink_) take(next_blink_);
  if (esc_since_ >= 0) take(esc_since_ + ESC_WAIT_MS);
  for (const Held& h : held_)
    if (h.down) take(h.until);
  return d;
}

// Waits for input, a resize or the timeout (negative: none). Returns true
// when something arrived.
bool TerminalFrontEnd::wait_input(int timeout_ms) {
  if (hung_up_) {
    if (timeout_ms < 0) timeout_ms = 1000;
    ::poll(nullptr, 0, timeout_ms);
    return false;
  }
  struct pollfd fds[2] = {{g_in_fd, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  int n = ::poll(fds, wake_read_ >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return false;
  if (fds[1].revents & POLLIN) {
    char buf[64];
    while (::read(wake_read_, buf, sizeof buf) > 0) {
    }
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    hung_up_ = true;  // the terminal is gone; SIGHUP does the rest
    return false;
  }
  if (fds[0].revents & POLLIN) read_input();
  return true;
}

// ---- output ----

void TerminalFrontEnd::check_resize() {
  if (!g_winch) return;
  g_winch = 0;
  int oc = cols_, orow = rows_;
  query_size();
  if (oc != cols_ || orow != rows_) {
    renderer_.invalidate();
    shown_ = Shown::Nothing;
  }
  // The font may have changed size with the window: ask the cell size again.
  if (pixels_on_ && g_active) {
    out_ = "\x1b[16t";
    write_out();
  }
}

bool TerminalFrontEnd::prepare(const Machine& m, std::int64_t now) {
  check_resize();
  if (any_blink_ && next_blink_ >= 0 && now >= next_blink_) {
    blink_on_ = !blink_on_;
    next_blink_ = now + BLINK_MS;
  }
  if (m.video_mode == 0x13) {
    any_blink_ = false;
    want_cursor_ = false;
    if (sixel_offered_ && sixel_.available()) {
      std::memcpy(gfx_want_.data(), m.framebuffer, GFX_BYTES);
      std::memcpy(gfx_want_.data() + GFX_BYTES, m.palette, PALETTE_BYTES);
      return shown_ != Shown::Sixel || gfx_want_ != gfx_shown_;
    }
    int w, h;
    halfblock_size(cols_, rows_, w, h);
    if (renderer_.width() != w || renderer_.height() != h || shown_ != Shown::HalfBlocks) {
      renderer_.resize(w, h, cols_);
      shown_ = Shown::Nothing;
    }
    frame_.resize(static_cast<std::size_t>(w * h));
    build_halfblock_frame(m, w, h, frame_.data());
    return shown_ != Shown::HalfBlocks || renderer_.differs(frame_.data());
  }
  if (cols_ < TEXT_COLS || rows_ < TEXT_ROWS) {
    any_blink_ = false;
    return shown_ != Shown::Message || message_cols_ != cols_ || message_rows_ != rows_;
  }
  if (renderer_.width() != TEXT_COLS || renderer_.height() != TEXT_ROWS || shown_ != Shown::Text) {
    renderer_.resize(TEXT_COLS, TEXT_ROWS, cols_);
    shown_ = Shown::Nothing;
  }
  glyphs_.update(m.font);
  frame_.resize(TEXT_COLS * TEXT_ROWS);
  bool blink = build_text_frame(m, glyphs_, blink_on_, frame_.data());
  if (blink && !any_blink_) next_blink_ = now + BLINK_MS;
  any_blink_ = blink;
  if (!blink) blink_on_ = true;
  want_cursor_ = m.cursor_row >= 0 && m.cursor_row < TEXT_ROWS && m.cursor_col >= 0 &&
                 m.cursor_col < TEXT_COLS;
  cursor_col_ = m.cursor_col;
  cursor_row_ = m.cursor_row;
  bool cursor_changed = want_cursor_ != cursor_sent_ ||
                        (want_cursor_ && (cursor_col_ != cursor_sent_col_ || cursor_row_ != cursor_sent_row_));
  return shown_ != Shown::Text || renderer_.differs(frame_.data()) || cursor_changed;
}

void TerminalFrontEnd::send(const Machine& m, std::int64_t now) {
  if (!g_active) return;
  last_frame_ = now;
  out_.clear();
  if (sixels(m)) {
    if (shown_ != Shown::Sixel) out_ += "\x1b[0m\x1b[H\x1b[2J";
    out_ += "\x1b[?25l\x1b[H";
    int scale = (cell_h_ > 0 && cell_w_ > 0 && rows_ * cell_h_ >= 400 + cell_h_ && cols_ * cell_w_ >= 640) ? 2 : 1;
    sixel_.encode(m.framebuffer, m.palette, scale, out_);
    gfx_shown_ = gfx_want_;
    shown_ = Shown::Sixel;
    renderer_.invalidate();
    cursor_sent_ = false;
    write_out();
    return;
  }
  if (m.video_mode != 0x13 && (cols_ < TEXT_COLS || rows_ < TEXT_ROWS)) {
    // Too small for the screen: say so, centred.
    char line1[96], line2[96];
    std::snprintf(line1, sizeof line1, "ZEB needs a terminal of at least %d x %d characters.",
                  TEXT_COLS, TEXT_ROWS);
    std::snprintf(line2, sizeof line2, "This one is %d x %d: please make the window larger.", cols_,
                  rows_);
    out_ += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    const char* lines[2] = {line1, line2};
    int top = std::max(0, rows_ / 2 - 1);
    for (int i = 0; i < 2; ++i) {
      std::string s = lines[i];
      // Narrow terminals: break at spaces.
      std::vector<std::string> parts;
      while (static_cast<int>(s.size()) > cols_ && cols_ > 0) {
        std::size_t cut = s.rfind(' ', static_cast<std::size_t>(cols_));
        if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(cols_);
        parts.push_back(s.substr(0, cut));
        s = s.substr(cut == s.size() ? cut : cut + (s[cut] == ' ' ? 1 : 0));
      }
      parts.push_back(s);
      for (const std::string& p : parts) {
        if (top >= rows_) break;
        int col = std::max(0, (cols_ - static_cast<int>(p.size())) / 2);
        char pos[32];
        std::snprintf(pos, sizeof pos, "\x1b[%d;%dH", top + 1, col + 1);
        out_ += pos;
        out_ += p;
        ++top;
      }
    }
    shown_ = Shown::Message;
    message_cols_ = cols_;
    message_rows_ = rows_;
    renderer_.invalidate();
    cursor_sent_ = false;
    write_out();
    return;
  }
  if (shown_ == Shown::Nothing || shown_ == Shown::Message || shown_ == Shown::Sixel)
    renderer_.invalidate();
  renderer_.draw(frame_.data(), out_);
  if (m.video_mode == 0x13) {
    shown_ = Shown::HalfBlocks;
    renderer_.cursor(false, 0, 0, out_);
    cursor_sent_ = false;
  } else {
    shown_ = Shown::Text;
    renderer_.cursor(want_cursor_, cursor_col_, cursor_row_, out_);
    cursor_sent_ = want_cursor_;
    cursor_sent_col_ = cursor_col_;
    cursor_sent_row_ = cursor_row_;
  }
  if (!out_.empty()) write_out();
}

// The machine calls this only after a run of queries found no input and the
// screen unchanged: show what is due, then sleep until input, a resize, the
// next blink, a held key's release or the frame time of a pending frame.
void TerminalFrontEnd::idle(const Machine& m, std::int64_t wake_ms) {
  std::int64_t now = now_ms();
  bool dirty = prepare(m, now);
  if (dirty && now - last_frame_ >= frame_ms(m)) {
    send(m, now);
    dirty = false;
  }
  if (!queue_.empty()) return;
  std::int64_t deadline = next_deadline();
  if (wake_ms >= 0 && (deadline < 0 || wake_ms < deadline)) deadline = wake_ms;
  if (dirty && (deadline < 0 || last_frame_ + frame_ms(m) < deadline)) deadline = last_frame_ + frame_ms(m);
  int timeout = -1;
  if (deadline >= 0) timeout = static_cast<int>(std::clamp<std::int64_t>(deadline - now, 0, 60000));
  wait_input(timeout);
  now = now_ms();
  if (now - last_frame_ >= frame_ms(m) && prepare(m, now)) send(m, now);
}

void TerminalFrontEnd::pace(const Machine& m, std::int64_t until_ms) {
  std::int64_t now = now_ms();
  if (prepare(m, now)) send(m, now);
  while (true) {
    now = now_ms();
    if (now >= until_ms) break;
    int timeout = static_cast<int>(until_ms - now);
    std::int64_t d = next_deadline();
    if (d >= 0 && d < until_ms) timeout = static_cast<int>(std::max<std::int64_t>(0, d - now));
    wait_input(timeout);
    if (end_requested() != 0) break;      // a signal asks the program to end
    if (d >= 0 && now_ms() >= d) break;  // a held key's release or the blink is due
  }
}

void TerminalFrontEnd::refresh(const Machine& m) {
  std::int64_t now = now_ms();
  if (now - last_frame_ < frame_ms(m)) return;
  if (prepare(m, now)) send(m, now);
}

std::unique_ptr<FrontEnd> open_terminal_front_end(std::string& error) {
  auto fe = std::make_unique<TerminalFrontEnd>();
  if (!fe->open(error)) return nullptr;
  return fe;
}

const bool registered = register_front_end("terminal", open_terminal_front_end);

}  // namespace

}  // namespace pc::term
