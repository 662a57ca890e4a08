#include "pc/sdl/window.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/sdl/sanitizer.h"
#include "pc/sdl/sdl_api.h"
#include "pc/wakeup.h"

namespace pc::sdl {

namespace {

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }

// Where SDL does the waiting, the longest a signal waits to be seen.
constexpr int SDL_WAIT_SLICE_MS = 100;

// Writes a 0x00RRGGBB colour as a surface pixel.
struct PixelWriter {
  const SDL_PixelFormat* f;
  std::uint32_t map(std::uint32_t rgb) const {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift) | f->Amask;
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

// Another client may destroy the window (a forced close, xdotool
// windowclose). The server then refuses every request about it, and Xlib's
// own handler would print and exit on the spot, losing the picture. The run
// ends as on SIGHUP instead, with the rescue. Other errors go on to the
// handler that was there before (SDL's, then Xlib's).
using XErrorHandler = int (*)(Display*, XErrorEvent*);
XErrorHandler g_x_error_before = nullptr;
unsigned long g_x_window = 0;
bool g_x_window_gone = false;
// To take the window's errors in before SDL puts Xlib's handler back.
using XSyncCall = int (*)(Display*, int);
XSyncCall g_x_sync = nullptr;
Display* g_x_display = nullptr;

int on_x_error(Display* d, XErrorEvent* e) {
  const bool about_window = d == g_x_display && e->resourceid == g_x_window &&
                            (e->error_code == BadWindow || e->error_code == BadDrawable);
  if (about_window && !g_x_window_gone) {
    g_x_window_gone = true;
    request_end(SIGHUP);
  }
  if (about_window || g_x_window_gone) return 0;  // drawing after the window went
  return g_x_error_before ? g_x_error_before(d, e) : 0;
}

}  // namespace

Layout layout_for(int w, int h) {
  Layout l;
  l.scale = std::max(1, std::min(w / SCREEN_WIDTH, h / SCREEN_HEIGHT));
  l.x = (w - SCREEN_WIDTH * l.scale) / 2;
  l.y = (h - SCREEN_HEIGHT * l.scale) / 2;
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
      (usable.w < SCREEN_WIDTH * 2 || usable.h < SCREEN_HEIGHT * 2))
    scale = 1;
  SDL_Window* w = api->CreateWindow("ZEB 4.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
  if (!w) {
    error = std::string("cannot open a window: ") + api->GetError();
    api->Quit();
    return nullptr;
  }
  api->SetWindowMinimumSize(w, SCREEN_WIDTH, SCREEN_HEIGHT);
  api->ShowCursor(SDL_DISABLE);
  api->StartTextInput();
  open_wakeup();
  return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(api, w));
}

WindowFrontEnd::WindowFrontEnd(const SdlApi* api, void* window) : api_(api), window_(window) {
  display_invalidate();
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
      using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
      if (auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"))) {
        g_x_window = info.info.x11.window;
        g_x_window_gone = false;
        g_x_display = info.info.x11.display;
        g_x_sync = reinterpret_cast<XSyncCall>(dlsym(x11, "XSync"));
        const XErrorHandler before = set_error(on_x_error);
        if (before != on_x_error) g_x_error_before = before;  // a second window keeps the first's
      }
    }
  }
}

// Waits on the X connection and the wake-up together. Without the X
// connection's descriptor (Wayland) SDL waits, and SDL resumes its wait
// after a signal: it waits in slices, looking at the wake-up between them.
bool WindowFrontEnd::wait(int timeout_ms) {
  const int wake = wakeup_fd();
  const std::int64_t until = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    if (x_fd_ >= 0) api_->PumpEvents();  // reads everything the server sent so far
    if (api_->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    int left = -1;
    if (until >= 0) {
      left = static_cast<int>(until - now_ms());
      if (left <= 0) return false;
    }
    if (g_x_lost || end_requested()) return false;
    if (x_fd_ < 0) {
      const int slice = left < 0 ? SDL_WAIT_SLICE_MS : std::min(left, SDL_WAIT_SLICE_MS);
      if (api_->WaitEventTimeout(nullptr, slice) != 0) return true;
      pollfd w{wake, POLLIN, 0};
      if (wake >= 0 && poll(&w, 1, 0) > 0) {
        drain_wakeup();
        return false;  // a signal
      }
      continue;
    }
    pollfd p[2] = {{x_fd_, POLLIN, 0}, {wake, POLLIN, 0}};
    const int r = poll(p, wake >= 0 ? 2 : 1, left);
    if (r <= 0) return false;  // timed out, or a signal (EINTR)
    if (p[1].revents & POLLIN) {
      drain_wakeup();
      return false;  // a signal
    }
  }
}

WindowFrontEnd::~WindowFrontEnd() {
  if (g_x_lost) return;  // nothing to close, and Xlib must not be called
  keep_libraries_loaded();
  api_->DestroyWindow(win(window_));
  // The server's refusal of a window another client destroyed comes back
  // only now; SDL_Quit puts Xlib's own handler (which exits) back before it
  // closes the connection, so the errors are taken here.
  if (g_x_sync && g_x_display) g_x_sync(g_x_display, 0);
  g_x_sync = nullptr;
  g_x_display = nullptr;
  api_->Quit();
}

void WindowFrontEnd::present(const Machine& m, const Damage& damage, BlinkPhase ph) {
  if (g_x_lost) return;
  SDL_Surface* s = api_->GetWindowSurface(win(window_));
  if (!s) {
    display_invalidate();  // nothing was shown
    return;
  }
  const Layout l = layout_for(s->w, s->h);
  const bool full = damage.full || l.scale != layout_.scale || l.x != layout_.x || l.y != layout_.y;
  layout_ = l;

  // Dirty rectangles of the 640 x 400 screen.
  SDL_Rect dirty[TEXT_ROWS];
  int n = 0;
  if (full) {
    render_screen(m, ph, base_);
    dirty[n++] = SDL_Rect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  } else if (m.video_mode == 0x13) {
    if (damage.gfx_y1 >= damage.gfx_y0) {
      render_gfx_rows(m, damage.gfx_y0, damage.gfx_y1 + 1, base_);
      dirty[n++] = SDL_Rect{0, 2 * damage.gfx_y0, SCREEN_WIDTH, 2 * (damage.gfx_y1 - damage.gfx_y0 + 1)};
    }
  } else {
    for (int row = 0; row < TEXT_ROWS; ++row) {
      const int c0 = damage.col0[row], c1 = damage.col1[row];
      if (c1 < c0) continue;
      for (int col = c0; col <= c1; ++col) render_cell(m, col, row, ph, base_);
      dirty[n++] = SDL_Rect{c0 * GLYPH_WIDTH, row * GLYPH_HEIGHT, (c1 - c0 + 1) * GLYPH_WIDTH, GLYPH_HEIGHT};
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
      const std::uint32_t* src = base_ + sy * SCREEN_WIDTH;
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
}

// A child (the shell) takes over and nothing is shown until it ends: show
// the screen as it is now, not the last frame before it.
void WindowFrontEnd::suspend(const Machine& m) { present_now(m); }

void WindowFrontEnd::mouse_at(int wx, int wy) {
  mouse_wx_ = wx;
  mouse_wy_ = wy;
  int x = (wx - layout_.x) / layout_.scale;
  int y = (wy - layout_.y) / layout_.scale;
  if (wx < layout_.x) x = 0;
  if (wy < layout_.y) y = 0;
  queue_mouse_position(std::clamp(x, 0, SCREEN_WIDTH - 1), std::clamp(y, 0, SCREEN_HEIGHT - 1));
}

// Every event goes to the input queue, which lets the program see a quick
// click's press before its release.
void WindowFrontEnd::deliver(const Machine& m) {
  if (g_x_lost) return;
  SDL_Event ev;
  while (api_->PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_KEYDOWN:
        keys_.key_down(ev.key.keysym.scancode, ev.key.keysym.mod, m.keyboard_handler != nullptr);
        break;
      case SDL_KEYUP:
        keys_.key_up(ev.key.keysym.scancode);
        break;
      case SDL_TEXTINPUT:
        keys_.text(ev.text.text);
        break;
      case SDL_TEXTEDITING: break;
      case SDL_MOUSEMOTION:
        keys_.other_event();
        mouse_at(ev.motion.x, ev.motion.y);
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
        if (buttons_ != was) queue_mouse_buttons(buttons_);
        break;
      }
      case SDL_MOUSEWHEEL: {
        keys_.other_event();
        // Positive y turns away from the user (the view moves up), unless
        // the system says the direction is flipped.
        int y = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0) queue_mouse_wheel(-y);
        break;
      }
      case SDL_QUIT:
        keys_.other_event();
        queue_close_request();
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
            display_invalidate();
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: display_invalidate(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons let go outside the window never report it.
            keys_.release_all();
            if (buttons_ != 0) {
              buttons_ = 0;
              queue_mouse_buttons(0);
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

// X11 serves the text to whoever asks while the window handles its events,
// which SDL does whenever the editor polls or waits.
void WindowFrontEnd::set_clipboard_text(const char* utf8) { api_->SetClipboardText(utf8); }

namespace {
std::unique_ptr<FrontEnd> open_window(std::string& error) { return WindowFrontEnd::open(error); }
const bool registered = register_front_end("window", open_window);
}  // namespace

}  // namespace pc::sdl
