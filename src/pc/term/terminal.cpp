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
#include <memory>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/keytable.h"
#include "pc/input_queue.h"
#include "pc/machine.h"
#include "pc/repeat_hold.h"
#include "pc/screen_front_end.h"
#include "pc/signals.h"
#include "pc/term/decoder.h"
#include "pc/term/renderer.h"
#include "pc/term/sixel.h"

namespace pc::term {

namespace {

constexpr int FRAME_MS = 16;          // at most one frame this often
constexpr int SIXEL_FRAME_MS = 200;   // a whole sixel image each time: less often
// A terminal smaller than the text screen is asked to grow; the note that
// it is too small shows only if it has not grown after this long.
constexpr int GROW_WAIT_MS = 1000;
// Answers are bounded before any arithmetic: no cell is larger than this
// many pixels.
constexpr int MAX_CELL_PIXELS = 512;

// ---- what the signal handlers may touch ----
volatile std::sig_atomic_t g_active = 0;       // the terminal is ours
volatile std::sig_atomic_t g_kitty_pushed = 0;  // the kitty key flags are pushed
volatile std::sig_atomic_t g_winch = 0;
int g_in_fd = 0;
int g_out_fd = 1;
int g_wake_fd[2] = {-1, -1};
struct termios g_saved_termios;

const char kResetModes[] =
    "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036r";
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

class TerminalFrontEnd final : public ScreenFrontEnd {
 public:
  TerminalFrontEnd() = default;
  ~TerminalFrontEnd() override { close(); }

  bool open(std::string& error);
  void suspend() override;
  void resume() override;
  void set_title(const char* file_name) override;
  ChildTerminal child_terminal() const override { return ChildTerminal::terminal; }

 protected:
  void deliver() override;
  void present(const Machine& m, const Damage& damage, BlinkPhase ph) override;
  bool wait(int timeout_ms) override { return wait_input(timeout_ms); }
  int frame_interval_ms(const Machine& m) const override { return sixels(m) ? SIXEL_FRAME_MS : FRAME_MS; }
  std::int64_t own_deadline() const override;

 private:
  void close();
  void send_title();
  void enter();          // raw mode, alternate screen, mouse modes
  void query_size();
  void read_input();
  void answer(const Event& e);
  void deliver_event(const Event& e, std::int64_t now);
  void deliver_key(const Event& e, std::int64_t now);
  void deliver_mouse(const Event& e);
  bool drop_unseen(const Event& e);  // true: the event is not delivered
  void check_resize();
  void ask_to_grow();
  bool too_small(const Machine& m) const {
    return m.video_mode != 0x13 && (cols_ < TEXT_COLS || rows_ < TEXT_ROWS);
  }
  void set_kitty(bool on);
  void update_modes();
  bool wait_input(int timeout_ms);

  void prepare(const Machine& m, BlinkPhase ph);
  bool sixels(const Machine& m) const {
    return m.video_mode == 0x13 && sixel_offered_ && sixel_.available();
  }
  void send(const Machine& m, const Damage& damage);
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
  std::int64_t grow_until_ = -1;  // asked to grow: the note waits until then

  InputAssembler input_;
  std::vector<Event> decoded_;

  std::uint16_t buttons_ = 0;
  // Keys held while a terminal without key releases repeats them.
  RepeatHold repeats_{RepeatHold::Sink{queue_key_press, queue_key_release}};
  // Without pixel reports: the cell last reported, and where in its cell
  // the pointer stands (the half it entered by).
  int mouse_col_ = -1, mouse_row_ = -1;
  int in_cell_x_ = 4, in_cell_y_ = 8;

  // What the terminal offers, learnt from the answers to our queries.
  bool kitty_offered_ = false;
  bool kitty_on_ = false;
  bool sixel_offered_ = false;
  bool pixels_offered_ = false;
  bool pixels_on_ = false;
  int cell_w_ = 0, cell_h_ = 0;
  mutable Sixel sixel_;  // loads libsixel on first use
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
  enter();
  // Ask what the terminal offers; the answers come in with the input. The
  // device attributes come last: nearly every terminal answers them, and
  // until they come (or a while has passed) a fragment of an answer is
  // never taken for keys.
  out_ = "\x1b[?u\x1b[?1016$p\x1b[16t\x1b[c";
  write_out();
  input_.expect_answers(now_ms());
  ask_to_grow();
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
  // Alt as an ESC prefix (xterm sends an 8-bit character by default, which
  // would type instead of giving the Alt word); the user's setting comes back.
  out_ += "\x1b[?1036s\x1b[?1036h";
  if (pixels_on_) out_ += "\x1b[?1016h";
  if (kitty_on_) out_ += "\x1b[>11u";
  g_active = 1;
  write_out();
  if (!title_.empty()) send_title();
  query_size();
  display_invalidate();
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
      cell_w_ = std::min(ws.ws_xpixel / cols_, MAX_CELL_PIXELS);
      cell_h_ = std::min(ws.ws_ypixel / rows_, MAX_CELL_PIXELS);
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
      input_.feed(buf, static_cast<std::size_t>(n), now_ms());
      if (n < static_cast<ssize_t>(sizeof buf)) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

void TerminalFrontEnd::answer(const Event& e) {
  switch (e.type) {
    case EventType::KittyFlags: kitty_offered_ = true; break;
    case EventType::Attributes:
      sixel_offered_ = e.value == 1;
      input_.answers_done();  // the last of the answers
      break;
    case EventType::ModeReport:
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

void TerminalFrontEnd::deliver_key(const Event& e, std::int64_t now) {
  bool pointer_mode = machine.keyboard_handler != nullptr;
  if (!pointer_mode) {
    if (e.action == KeyAction::Release) {
      queue_key_release(e.scan, e.extended);
      return;
    }
    if (e.word == 0 && e.scan == 0) return;
    if (e.word != 0) queue_key_press(e.scan, e.word, e.extended);
    if (e.action == KeyAction::Tap) queue_key_release(e.scan, e.extended);
    return;
  }
  if (e.scan == 0) return;
  if (e.action != KeyAction::Tap) {  // the terminal reports presses and releases
    repeats_.forget(e.scan);
    if (e.action == KeyAction::Release)
      queue_key_release(e.scan, e.extended);
    else
      queue_key_press(e.scan, e.word, e.extended);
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
void TerminalFrontEnd::deliver_mouse(const Event& e) {
  int x, y;
  if (pixels_on_ && cell_w_ > 0 && cell_h_ > 0) {
    x = (std::min(e.x, 99999) - 1) * 8 / cell_w_;
    y = (std::min(e.y, 99999) - 1) * 16 / cell_h_;
  } else {
    const int col = std::clamp(e.x, 1, 9999) - 1, row = std::clamp(e.y, 1, 9999) - 1;
    if (mouse_col_ >= 0) {
      if (row > mouse_row_) in_cell_y_ = 0;
      if (row < mouse_row_) in_cell_y_ = 15;
      if (col > mouse_col_) in_cell_x_ = 0;
      if (col < mouse_col_) in_cell_x_ = 7;
    }
    mouse_col_ = col;
    mouse_row_ = row;
    x = col * 8 + in_cell_x_;
    y = row * 16 + in_cell_y_;
  }
  // In a terminal larger than the text screen, the cells right of it and
  // below it show nothing: a press there is not a press on the screen's
  // last column or row. Drags that leave the screen stay at its edge.
  const bool beside = machine.video_mode != 0x13 && (x >= 640 || y >= 400);
  queue_mouse_position(std::clamp(x, 0, 639), std::clamp(y, 0, 399));
  if (e.wheel) {
    if (!e.release && !e.motion && (e.button == 0 || e.button == 1)) queue_mouse_wheel(e.button == 0 ? -1 : 1);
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
  queue_mouse_buttons(b);
}

void TerminalFrontEnd::deliver_event(const Event& e, std::int64_t now) {
  if (e.type == EventType::Key)
    deliver_key(e, now);
  else
    deliver_mouse(e);
}

// While the terminal is too small for the text screen the user sees only
// the message: presses and keys would act on a screen nobody can see, so
// they are dropped. Releases still come through, so that nothing stays held.
bool TerminalFrontEnd::drop_unseen(const Event& e) {
  if (e.type == EventType::Key) return e.action != KeyAction::Release;
  if (buttons_ != 0) {
    buttons_ = 0;
    queue_mouse_buttons(0);
  }
  return true;
}

// Everything decoded goes to the input queue, which lets the program see a
// quick click's press before its release.
void TerminalFrontEnd::deliver() {
  const std::int64_t now = now_ms();
  check_resize();
  if (grow_until_ >= 0 && now >= grow_until_) {
    grow_until_ = -1;  // not grown: the note shows
    display_invalidate();
  }
  read_input();
  decoded_.clear();
  input_.take(now, decoded_);
  update_modes();
  const bool unseen = too_small(machine);
  for (const Event& e : decoded_) {
    if (e.type != EventType::Key && e.type != EventType::Mouse) {
      answer(e);
      continue;
    }
    if (unseen && drop_unseen(e)) continue;
    deliver_event(e, now);
  }
  repeats_.release_due(now);
}

std::int64_t TerminalFrontEnd::own_deadline() const {
  std::int64_t d = -1;
  auto take = [&d](std::int64_t t) {
    if (t >= 0 && (d < 0 || t < d)) d = t;
  };
  take(input_.deadline());
  take(grow_until_);
  take(repeats_.deadline());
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
  if (!g_winch) return;
  g_winch = 0;
  int oc = cols_, orow = rows_;
  query_size();
  if (oc != cols_ || orow != rows_) {
    renderer_.invalidate();
    shown_ = Shown::Nothing;
    display_invalidate();
    if (cols_ >= TEXT_COLS && rows_ >= TEXT_ROWS) grow_until_ = -1;  // grown
  }
  // The font may have changed size with the window: ask the cell size again.
  if (pixels_on_ && g_active) {
    out_ = "\x1b[16t";
    write_out();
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

// Builds the frame that shows m in phase ph (text or half blocks; sixels
// are encoded as they are sent).
void TerminalFrontEnd::prepare(const Machine& m, BlinkPhase ph) {
  if (m.video_mode == 0x13) {
    want_cursor_ = false;
    if (sixels(m)) return;
    int w, h;
    halfblock_size(cols_, rows_, w, h);
    if (renderer_.width() != w || renderer_.height() != h || shown_ != Shown::HalfBlocks) {
      renderer_.resize(w, h, cols_);
      shown_ = Shown::Nothing;
    }
    frame_.resize(static_cast<std::size_t>(w * h));
    build_halfblock_frame(m, w, h, frame_.data());
    return;
  }
  if (too_small(m)) return;
  if (renderer_.width() != TEXT_COLS || renderer_.height() != TEXT_ROWS || shown_ != Shown::Text) {
    renderer_.resize(TEXT_COLS, TEXT_ROWS, cols_);
    shown_ = Shown::Nothing;
  }
  glyphs_.update(m.font);
  frame_.resize(TEXT_COLS * TEXT_ROWS);
  build_text_frame(m, glyphs_, ph.text_on, frame_.data());
  want_cursor_ = cursor_on_screen(m);
  cursor_col_ = m.cursor_col;
  cursor_row_ = m.cursor_row;
}

// The terminal keeps its own cursor blinking, so only the text's blink
// phase matters here; of the text screen the renderer looks only at the
// damaged cells, and sends those that differ from what the terminal shows.
void TerminalFrontEnd::present(const Machine& m, const Damage& damage, BlinkPhase ph) {
  if (!g_active) {
    display_invalidate();  // nothing was shown
    return;
  }
  check_resize();
  prepare(m, ph);
  send(m, damage);
}

void TerminalFrontEnd::send(const Machine& m, const Damage& damage) {
  out_.clear();
  if (sixels(m)) {
    if (shown_ != Shown::Sixel) out_ += "\x1b[0m\x1b[H\x1b[2J";
    out_ += "\x1b[?25l\x1b[H";
    int scale = (cell_h_ > 0 && cell_w_ > 0 && rows_ * cell_h_ >= 400 + cell_h_ && cols_ * cell_w_ >= 640) ? 2 : 1;
    sixel_.encode(m.framebuffer, m.palette, scale, out_);
    shown_ = Shown::Sixel;
    renderer_.invalidate();
    cursor_sent_ = false;
    write_out();
    return;
  }
  if (too_small(m)) {
    // Too small for the screen: say so, centred, unless the terminal was
    // just asked to grow, or the note already shows at this size.
    if (grow_until_ >= 0) return;
    if (shown_ == Shown::Message && message_cols_ == cols_ && message_rows_ == rows_) return;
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
  if (m.video_mode == 0x13)
    renderer_.draw(frame_.data(), out_);  // half blocks: each cell averages several pixel rows
  else
    renderer_.draw(frame_.data(), damage, out_);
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

std::unique_ptr<FrontEnd> open_terminal_front_end(std::string& error) {
  auto fe = std::make_unique<TerminalFrontEnd>();
  if (!fe->open(error)) return nullptr;
  return fe;
}

const bool registered = register_front_end("terminal", open_terminal_front_end);

}  // namespace

}  // namespace pc::term
