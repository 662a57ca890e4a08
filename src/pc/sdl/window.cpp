#include "pc/sdl/window.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/sdl/sanitizer.h"
#include "pc/sdl/sdl_api.h"

namespace pc::sdl {

namespace {

// The VGA blinks the cursor every 8 frames and the text every 16, at about
// 70 frames a second.
constexpr std::int64_t CURSOR_HALF_US = 114146;
constexpr std::int64_t TEXT_HALF_US = 2 * CURSOR_HALF_US;
// Frames of work that draws as it goes: 20 a second.
constexpr std::int64_t BUSY_FRAME_MS = 50;

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }

bool any_blinking(const Machine& m) {
  for (int i = 1; i < TEXT_BYTES; i += 2)
    if (text_blinks(m, m.text[i])) return true;
  return false;
}

// Next multiple of half_us after t_us, in whole milliseconds (rounded up).
std::int64_t next_toggle_ms(std::int64_t t_us, std::int64_t half_us) {
  const std::int64_t next = (t_us / half_us + 1) * half_us;
  return (next + 999) / 1000;
}

std::int64_t earliest(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// Writes a 0x00RRGGBB colour as a surface pixel.
struct PixelWriter {
  const SDL_PixelFormat* f;
  std::uint32_t map(std::uint32_t rgb) const {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift) | f->Amask;
  }
  std::uint32_t unmap(std::uint32_t p) const {
    auto part = [&](std::uint32_t mask, int shift, int loss) -> std::uint32_t {
      std::uint32_t v = ((p & mask) >> shift) << loss;
      return v | (loss > 0 ? v >> (8 - loss) : 0);
    };
    return (part(f->Rmask, f->Rshift, f->Rloss) << 16) | (part(f->Gmask, f->Gshift, f->Gloss) << 8) |
           part(f->Bmask, f->Bshift, f->Bloss);
  }
  void put(std::uint8_t* p, std::uint32_t v) const {
    switch (f->BytesPerPixel) {
      case 4: std::memcpy(p, &v, 4); break;
      case 2: {
        const auto s = static_cast<std::uint16_t>(v);
        std::memcpy(p, &s, 2);
        break;
      }
      default: std::memcpy(p, &v, f->BytesPerPixel); break;  // little-endian
    }
  }
};

// Set once the X server connection is lost: no SDL call may touch it again.
bool g_x_lost = false;

int on_x_io_error(Display*) { return 0; }

void on_x_connection_lost(Display*, void*) {
  g_x_lost = true;
  request_end(SIGHUP);
}

}  // namespace

Layout layout_for(int w, int h) {
  Layout l;
  l.scale = std::max(1, std::min(w / SCREEN_W, h / SCREEN_H));
  l.x = (w - SCREEN_W * l.scale) / 2;
  l.y = (h - SCREEN_H * l.scale) / 2;
  return l;
}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    error = "no display for a window (DISPLAY and WAYLAND_DISPLAY are unset)";
    return nullptr;
  }
  const SdlApi* api = load_sdl(error);
  if (!api) return nullptr;
  // Ctrl+C in the starting terminal ends the program as usual instead of
  // turning into a close request.
  api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only a desktop's display will do: SDL's off-screen and console drivers
  // would run the editor where nobody sees it.
  const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
  if (!std::getenv("SDL_VIDEODRIVER"))
    api->SetHint(SDL_HINT_VIDEODRIVER, has_x11 && has_wayland ? "x11,wayland" : has_x11 ? "x11" : "wayland");
  if (api->Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window on ") +
            (has_x11 ? "DISPLAY=" + std::string(x11) : "WAYLAND_DISPLAY=" + std::string(wayland)) +
            " (" + api->GetError() + ")";
    api->Quit();
    return nullptr;
  }
  const char* driver = api->GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
    error = std::string("cannot open a window: no X11 or Wayland display (SDL offers ") +
            (driver ? driver : "none") + ")";
    api->Quit();
    return nullptr;
  }
  // On X11 the window's pixels go straight to the server (shared memory)
  // rather than through an OpenGL texture: each frame sends only the cells
  // that changed, and no GL threads are started.
  if (std::strcmp(driver, "x11") == 0) api->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Scale 2 where it fits the desktop, else 1.
  int scale = 2;
  SDL_Rect usable{};
  if (api->GetDisplayUsableBounds(0, &usable) == 0 &&
      (usable.w < SCREEN_W * 2 || usable.h < SCREEN_H * 2))
    scale = 1;
  SDL_Window* w = api->CreateWindow("ZEB 4.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    SCREEN_W * scale, SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
  if (!w) {
    error = std::string("cannot open a window: ") + api->GetError();
    api->Quit();
    return nullptr;
  }
  api->SetWindowMinimumSize(w, SCREEN_W, SCREEN_H);
  api->ShowCursor(SDL_DISABLE);
  api->StartTextInput();
  return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(api, w));
}

WindowFrontEnd::WindowFrontEnd(const SdlApi* api, void* window) : api_(api), window_(window) {
  epoch_ms_ = now_ms();
  SDL_DisplayMode mode{};
  int display = api_->GetWindowDisplayIndex(win(window_));
  if (display >= 0 && api_->GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    frame_interval_ms_ = std::max(1, 1000 / mode.refresh_rate);
  int w = 0, h = 0;
  api_->GetWindowSize(win(window_), &w, &h);
  layout_ = layout_for(w, h);
  // On X11 the idle wait polls the server connection itself, so that a
  // signal (SIGTERM, SIGHUP) cuts it short; SDL's own wait would resume.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (api_->GetWindowWMInfo(win(window_), &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD)) {
      using ConnectionNumber = int (*)(Display*);
      if (auto f = reinterpret_cast<ConnectionNumber>(dlsym(x11, "XConnectionNumber")))
        x_fd_ = f(info.info.x11.display);
      // When the X server goes away (the session ends), Xlib would exit the
      // process on the spot. Instead the run ends as on SIGHUP, which keeps
      // an unsaved picture in a rescue file.
      using ExitHandler = void (*)(Display*, void*);
      using SetExitHandler = void (*)(Display*, ExitHandler, void*);
      using IOHandler = int (*)(Display*);
      using SetIOHandler = IOHandler (*)(IOHandler);
      auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
      auto set_io = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
      if (set_exit && set_io) {
        set_io(on_x_io_error);  // Xlib's own prints and exits
        set_exit(info.info.x11.display, on_x_connection_lost, nullptr);
      }
    }
  }
}

bool WindowFrontEnd::wait_event(int timeout_ms) {
  if (x_fd_ < 0) return api_->WaitEventTimeout(nullptr, timeout_ms) != 0;
  const std::int64_t until = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    api_->PumpEvents();  // reads everything the server sent so far
    if (api_->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    int left = -1;
    if (until >= 0) {
      left = static_cast<int>(until - now_ms());
      if (left <= 0) return false;
    }
    if (g_x_lost) return false;
    pollfd p{x_fd_, POLLIN, 0};
    const int r = poll(&p, 1, left);
    if (r <= 0) return false;  // timed out, or a signal (EINTR)
  }
}

WindowFrontEnd::~WindowFrontEnd() {
  if (g_x_lost) return;  // nothing to close, and Xlib must not be called
  keep_libraries_loaded();
  api_->DestroyWindow(win(window_));
  api_->Quit();
}

BlinkPhase WindowFrontEnd::phase_at(std::int64_t ms) const {
  const std::int64_t t_us = (ms - epoch_ms_) * 1000;
  BlinkPhase p;
  p.cursor_on = (t_us / CURSOR_HALF_US) % 2 == 0;
  p.text_on = (t_us / TEXT_HALF_US) % 2 == 0;
  return p;
}

std::int64_t WindowFrontEnd::blink_deadline(const Machine& m, std::int64_t now) const {
  if (m.video_mode == 0x13) return -1;
  const std::int64_t t_us = (now - epoch_ms_) * 1000;
  std::int64_t d = -1;
  if (cursor_on_screen(m)) d = earliest(d, epoch_ms_ + next_toggle_ms(t_us, CURSOR_HALF_US));
  if (any_blinking(m)) d = earliest(d, epoch_ms_ + next_toggle_ms(t_us, TEXT_HALF_US));
  return d;
}

bool WindowFrontEnd::changed(const Machine& m, BlinkPhase ph) const {
  if (full_ || m.video_mode != shown_mode_ || m.blink_enabled != shown_blink_enabled_) return true;
  if (m.video_mode == 0x13)
    return std::memcmp(m.palette, shown_palette_, PALETTE_BYTES) != 0 ||
           std::memcmp(m.framebuffer, shown_fb_, GFX_BYTES) != 0;
  const bool cursor_now = cursor_on_screen(m);
  const bool cursor_was = shown_cursor_row_ >= 0 && shown_cursor_row_ < TEXT_ROWS &&
                          shown_cursor_col_ >= 0 && shown_cursor_col_ < TEXT_COLS;
  if (cursor_now != cursor_was) return true;
  if (cursor_now && (m.cursor_col != shown_cursor_col_ || m.cursor_row != shown_cursor_row_ ||
                     ph.cursor_on != shown_phase_.cursor_on))
    return true;
  if (std::memcmp(m.text, shown_text_, TEXT_BYTES) != 0) return true;
  if (std::memcmp(m.font, shown_font_, FONT_BYTES) != 0) return true;
  return ph.text_on != shown_phase_.text_on && any_blinking(m);
}

void WindowFrontEnd::present(const Machine& m, BlinkPhase ph, std::int64_t now) {
  if (g_x_lost) return;
  SDL_Surface* s = api_->GetWindowSurface(win(window_));
  if (!s) return;
  const Layout l = layout_for(s->w, s->h);
  bool full = full_ || m.video_mode != shown_mode_ || m.blink_enabled != shown_blink_enabled_ ||
              l.scale != layout_.scale ||
              l.x != layout_.x || l.y != layout_.y;
  layout_ = l;

  // Dirty rectangles of the 640 x 400 screen.
  SDL_Rect dirty[TEXT_ROWS];
  int n = 0;
  if (full) {
    render_screen(m, ph, base_);
    dirty[n++] = SDL_Rect{0, 0, SCREEN_W, SCREEN_H};
  } else if (m.video_mode == 0x13) {
    const bool all = std::memcmp(m.palette, shown_palette_, PALETTE_BYTES) != 0;
    int y0 = GFX_HEIGHT, y1 = -1;
    for (int y = 0; y < GFX_HEIGHT; ++y)
      if (all || std::memcmp(m.framebuffer + y * GFX_WIDTH, shown_fb_ + y * GFX_WIDTH, GFX_WIDTH) != 0) {
        y0 = std::min(y0, y);
        y1 = y;
      }
    if (y1 >= 0) {
      render_gfx_rows(m, y0, y1 + 1, base_);
      dirty[n++] = SDL_Rect{0, 2 * y0, SCREEN_W, 2 * (y1 - y0 + 1)};
    }
  } else {
    bool glyph_changed[256];
    for (int c = 0; c < 256; ++c)
      glyph_changed[c] = std::memcmp(m.font + c * 16, shown_font_ + c * 16, 16) != 0;
    const bool blink_flip = ph.text_on != shown_phase_.text_on;
    const bool cursor_flip = ph.cursor_on != shown_phase_.cursor_on;
    const bool cursor_moved =
        m.cursor_col != shown_cursor_col_ || m.cursor_row != shown_cursor_row_;
    for (int row = 0; row < TEXT_ROWS; ++row) {
      int c0 = TEXT_COLS, c1 = -1;
      for (int col = 0; col < TEXT_COLS; ++col) {
        const int i = row * TEXT_COLS * 2 + col * 2;
        const bool at_new = m.cursor_col == col && m.cursor_row == row;
        const bool at_old = shown_cursor_col_ == col && shown_cursor_row_ == row;
        const bool dirty_cell = m.text[i] != shown_text_[i] || m.text[i + 1] != shown_text_[i + 1] ||
                                glyph_changed[m.text[i]] || (blink_flip && text_blinks(m, m.text[i + 1])) ||
                                ((cursor_moved || cursor_flip) && (at_new || at_old));
        if (!dirty_cell) continue;
        render_cell(m, col, row, ph, base_);
        c0 = std::min(c0, col);
        c1 = col;
      }
      if (c1 >= 0) dirty[n++] = SDL_Rect{c0 * CELL_W, row * CELL_H, (c1 - c0 + 1) * CELL_W, CELL_H};
    }
  }

  // Scale the dirty rectangles into the window, nearest neighbour.
  const bool lock = SDL_MUSTLOCK(s);
  if (lock && api_->LockSurface(s) != 0) return;
  const PixelWriter pw{s->format};
  const int bpp = s->format->BytesPerPixel;
  auto* pixels = static_cast<std::uint8_t*>(s->pixels);
  if (full) std::memset(pixels, 0, static_cast<std::size_t>(s->pitch) * s->h);  // letterbox
  SDL_Rect out[TEXT_ROWS];
  int n_out = 0;
  for (int k = 0; k < n; ++k) {
    const SDL_Rect& r = dirty[k];
    // Clip to the window (it is never smaller than the screen, but a window
    // manager may insist).
    const int dx0 = std::max(0, l.x + r.x * l.scale), dy0 = std::max(0, l.y + r.y * l.scale);
    const int dx1 = std::min(s->w, l.x + (r.x + r.w) * l.scale);
    const int dy1 = std::min(s->h, l.y + (r.y + r.h) * l.scale);
    if (dx0 >= dx1 || dy0 >= dy1) continue;
    for (int dy = dy0; dy < dy1; ++dy) {
      const int sy = (dy - l.y) / l.scale;
      std::uint8_t* d = pixels + static_cast<std::ptrdiff_t>(dy) * s->pitch;
      if (dy > dy0 && (dy - l.y) % l.scale != 0) {
        // Same source row as the line above: copy it.
        std::memcpy(d + dx0 * bpp, d - s->pitch + dx0 * bpp, static_cast<std::size_t>(dx1 - dx0) * bpp);
        continue;
      }
      const std::uint32_t* src = base_ + sy * SCREEN_W;
      if (bpp == 4 && l.x >= 0) {
        // The usual case: whole source pixels, each repeated scale times.
        auto* row_out = reinterpret_cast<std::uint32_t*>(d) + dx0;
        const int sx0 = (dx0 - l.x) / l.scale, sx1 = (dx1 - l.x) / l.scale;
        for (int sx = sx0; sx < sx1; ++sx) {
          const std::uint32_t v = pw.map(src[sx]);
          for (int rep = 0; rep < l.scale; ++rep) *row_out++ = v;
        }
        continue;
      }
      for (int dx = dx0; dx < dx1; ++dx) pw.put(d + dx * bpp, pw.map(src[(dx - l.x) / l.scale]));
    }
    out[n_out++] = SDL_Rect{dx0, dy0, dx1 - dx0, dy1 - dy0};
  }
  if (lock) api_->UnlockSurface(s);
  if (full) {
    out[0] = SDL_Rect{0, 0, s->w, s->h};
    n_out = 1;
  }
  if (n_out > 0) api_->UpdateWindowSurfaceRects(win(window_), out, n_out);

  full_ = false;
  shown_mode_ = m.video_mode;
  shown_blink_enabled_ = m.blink_enabled;
  shown_phase_ = ph;
  shown_cursor_col_ = m.cursor_col;
  shown_cursor_row_ = m.cursor_row;
  std::memcpy(shown_text_, m.text, TEXT_BYTES);
  std::memcpy(shown_font_, m.font, FONT_BYTES);
  std::memcpy(shown_fb_, m.framebuffer, GFX_BYTES);
  std::memcpy(shown_palette_, m.palette, PALETTE_BYTES);
  next_frame_ms_ = now + frame_interval_ms_;
  last_frame_ms_ = now;
  ++stats_.frames;
  if (input_ticks_ >= 0) {
    const double lat = static_cast<double>(api_->GetTicks()) - static_cast<double>(input_ticks_);
    ++stats_.input_frames;
    stats_.latency_total_ms += lat;
    stats_.latency_max_ms = std::max(stats_.latency_max_ms, lat);
    input_ticks_ = -1;
  }
}

std::int64_t WindowFrontEnd::show_if_due(const Machine& m, std::int64_t now) {
  const BlinkPhase ph = phase_at(now);
  if (!changed(m, ph)) return -1;
  if (now < next_frame_ms_) return next_frame_ms_;
  present(m, ph, now);
  return -1;
}

void WindowFrontEnd::present_now(const Machine& m) {
  const std::int64_t now = now_ms();
  const BlinkPhase ph = phase_at(now);
  if (changed(m, ph)) present(m, ph, now);
}

void WindowFrontEnd::idle(const Machine& m, std::int64_t wake_ms) {
  busy_since_ms_ = -1;
  for (;;) {
    const std::int64_t now = now_ms();
    if (wake_ms >= 0 && now >= wake_ms) return;
    std::int64_t deadline = show_if_due(m, now);
    deadline = earliest(deadline, blink_deadline(m, now));
    deadline = earliest(deadline, wake_ms);
    const int timeout = deadline < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, deadline - now));
    if (holding()) return;            // queued input waits for more queries
    if (wait_event(timeout)) return;  // something to pump
    if (end_requested()) return;      // a signal: the query acts on it
  }
}

void WindowFrontEnd::pace(const Machine& m, std::int64_t until_ms) {
  for (;;) {
    const std::int64_t now = now_ms();
    std::int64_t deadline = show_if_due(m, now);
    if (now >= until_ms) return;
    deadline = earliest(deadline, blink_deadline(m, now));
    deadline = earliest(deadline, until_ms);
    const int timeout = static_cast<int>(std::max<std::int64_t>(0, deadline - now));
    if (holding()) {
      // Events are queued but wait for the program: just let the time pass.
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
      continue;
    }
    if (wait_event(timeout))
      pump();
    else if (end_requested())
      return;
  }
}

// Work that draws as it goes is shown at a modest rate, and not at all when
// it is over within one such period (most loads): each frame costs the
// program time.
void WindowFrontEnd::refresh(const Machine& m) {
  const std::int64_t now = now_ms();
  if (busy_since_ms_ < 0) busy_since_ms_ = now;
  if (now - busy_since_ms_ < BUSY_FRAME_MS || now - last_frame_ms_ < BUSY_FRAME_MS) return;
  show_if_due(m, now);
}

// A child (the shell) takes over and nothing is shown until it ends: show
// the screen as it is now, not the last frame before it.
void WindowFrontEnd::suspend() { present_now(machine); }

void WindowFrontEnd::hold(int queries, bool until_mouse_read) {
  hold_until_query_ = machine.queries + static_cast<std::uint64_t>(queries);
  hold_for_mouse_read_ = until_mouse_read;
}

void WindowFrontEnd::note_input(std::uint32_t sdl_ticks) {
  machine.input_arrived = true;
  if (input_ticks_ < 0) input_ticks_ = sdl_ticks;
}

void WindowFrontEnd::mouse_at(int wx, int wy) {
  mouse_wx_ = wx;
  mouse_wy_ = wy;
  int x = (wx - layout_.x) / layout_.scale;
  int y = (wy - layout_.y) / layout_.scale;
  if (wx < layout_.x) x = 0;
  if (wy < layout_.y) y = 0;
  event_mouse_position(std::clamp(x, 0, SCREEN_W - 1), std::clamp(y, 0, SCREEN_H - 1));
}

// A press and its release that come in one batch (a quick click, a tap of
// Ctrl in keyboard pointer mode) would cancel out before the program polls.
// So after a button change the rest of the queue waits until the mouse has
// been read and a main loop's pass of queries has gone by (both of its polls
// see the press), and after a key under a replacement keyboard handler for
// a few queries; never for long, so that a program that does not poll the
// mouse (a message box waiting for a key) still gets its input.
bool WindowFrontEnd::holding() {
  if (hold_until_query_ == 0) return false;
  const bool read = !hold_for_mouse_read_ || !machine.absolute_pending;
  if ((read && machine.queries >= hold_until_query_) || machine.queries >= hold_until_query_ + 32) {
    hold_until_query_ = 0;
    return false;
  }
  return true;
}

void WindowFrontEnd::pump() {
  if (g_x_lost || holding()) return;
  SDL_Event ev;
  while (hold_until_query_ == 0 && api_->PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_KEYDOWN:
        keys_.key_down(ev.key.keysym.scancode, ev.key.keysym.mod);
        note_input(ev.key.timestamp);
        if (machine.keyboard_handler) hold(4, false);
        break;
      case SDL_KEYUP:
        keys_.key_up(ev.key.keysym.scancode);
        note_input(ev.key.timestamp);
        if (machine.keyboard_handler) hold(4, false);
        break;
      case SDL_TEXTINPUT:
        keys_.text(ev.text.text);
        note_input(ev.text.timestamp);
        break;
      case SDL_TEXTEDITING: break;
      case SDL_MOUSEMOTION:
        keys_.other_event();
        mouse_at(ev.motion.x, ev.motion.y);
        note_input(ev.motion.timestamp);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        keys_.other_event();
        std::uint16_t bit = ev.button.button == SDL_BUTTON_LEFT     ? 1
                            : ev.button.button == SDL_BUTTON_RIGHT  ? 2
                            : ev.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                    : 0;
        const std::uint16_t was = buttons_;
        if (ev.type == SDL_MOUSEBUTTONDOWN)
          buttons_ = static_cast<std::uint16_t>(buttons_ | bit);
        else
          buttons_ = static_cast<std::uint16_t>(buttons_ & ~bit);
        // A click where the mouse already was keeps the pointer where the
        // program has it: the program may have moved it itself (Paste puts
        // it on the top left cell), and the drawn pointer shows it there.
        if (ev.button.x != mouse_wx_ || ev.button.y != mouse_wy_) mouse_at(ev.button.x, ev.button.y);
        event_mouse_buttons(buttons_);
        note_input(ev.button.timestamp);
        if (buttons_ != was) hold(8, true);
        break;
      }
      case SDL_QUIT:
        keys_.other_event();
        event_close_request();
        break;
      case SDL_WINDOWEVENT:
        keys_.other_event();
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: {
            int w = 0, h = 0;
            api_->GetWindowSize(win(window_), &w, &h);
            layout_ = layout_for(w, h);
            mouse_wx_ = mouse_wy_ = -1;  // the same place in the window is elsewhere on the screen
            full_ = true;
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: full_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons let go outside the window never report it.
            keys_.release_all();
            if (buttons_ != 0) {
              buttons_ = 0;
              event_mouse_buttons(0);
            }
            break;
          default: break;
        }
        break;
      default: keys_.other_event(); break;
    }
  }
}

void WindowFrontEnd::set_title(const char* file_name) {
  if (g_x_lost) return;
  std::string t = "ZEB 4.0";
  if (file_name && *file_name) {
    t += " - ";
    // The name is shown on screen in code page 437; the title shows the same.
    std::string shown(std::strlen(file_name), '\0');
    shown.resize(static_cast<std::size_t>(utf8_to_screen(file_name, shown.data(), static_cast<int>(shown.size()))));
    for (const char* p = shown.c_str(); *p; ++p) {
      char buf[4];
      const auto b = static_cast<std::uint8_t>(*p);
      int n = utf8_encode(b < 0x80 ? char32_t{b} : cp437_to_unicode(b), buf);
      t.append(buf, static_cast<std::size_t>(n));
    }
  }
  api_->SetWindowTitle(win(window_), t.c_str());
}

std::uint32_t WindowFrontEnd::window_pixel(int x, int y) const {
  SDL_Surface* s = api_->GetWindowSurface(win(window_));
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const PixelWriter pw{s->format};
  std::uint32_t v = 0;
  std::memcpy(&v, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  return pw.unmap(v);
}

void WindowFrontEnd::request_close() { push_close_request(); }

void push_close_request() {
  std::string error;
  const SdlApi* api = load_sdl(error);
  if (!api) return;
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  api->PushEvent(&ev);
}

namespace {
std::unique_ptr<FrontEnd> open_window(std::string& error) { return WindowFrontEnd::open(error); }
const bool registered = register_front_end("window", open_window);
}  // namespace

}  // namespace pc::sdl
