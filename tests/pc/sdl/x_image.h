// A window as the X server holds it, over a connection of the test's own:
// its pixels (what the user sees, independent of the window front end's own
// copy), and the close request a window manager sends it. libX11 is loaded
// at run time, as the program loads SDL.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace xtest {

// A function of libX11; null when it cannot be loaded.
template <typename F>
F x11_function(const char* name) {
  static void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  return x11 ? reinterpret_cast<F>(dlsym(x11, name)) : nullptr;
}

// A w x h picture of 0x00RRGGBB pixels; empty when the window could not be
// read.
struct WindowImage {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : pixels[static_cast<std::size_t>(y) * w + x];
  }
};

// The top left w x h pixels of window wid (as xdotool names it), on the
// display that DISPLAY names (a 24-bit TrueColor server, as Xvfb here is).
inline WindowImage window_image(const std::string& wid, int w, int h) {
  WindowImage img;
  auto open = x11_function<Display* (*)(const char*)>("XOpenDisplay");
  auto close = x11_function<int (*)(Display*)>("XCloseDisplay");
  auto get = x11_function<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>("XGetImage");
  auto attributes = x11_function<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
  if (!open || !close || !get || !attributes) return img;
  Display* d = open(nullptr);
  if (!d) return img;
  const Window win = std::strtoul(wid.c_str(), nullptr, 10);
  // Asked for more than the window has, the server would refuse (and
  // Xlib's default for that is to end the process): a window of another
  // size than asked gives no image.
  XWindowAttributes wa{};
  if (attributes(d, win, &wa) == 0 || wa.width != w || wa.height != h) {
    close(d);
    return img;
  }
  if (XImage* xi = get(d, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap)) {
    img.w = w;
    img.h = h;
    img.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(xi->f.get_pixel(xi, x, y)) & 0xFFFFFF;
    xi->f.destroy_image(xi);
  }
  close(d);
  return img;
}

// Asks window wid to close as a window manager does (the user clicked its
// close button): a WM_DELETE_WINDOW message. False if it could not be sent.
inline bool close_window(const std::string& wid) {
  auto open = x11_function<Display* (*)(const char*)>("XOpenDisplay");
  auto close = x11_function<int (*)(Display*)>("XCloseDisplay");
  auto atom = x11_function<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
  auto send = x11_function<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
  auto sync = x11_function<int (*)(Display*, Bool)>("XSync");
  if (!open || !close || !atom || !send || !sync) return false;
  Display* d = open(nullptr);
  if (!d) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = std::strtoul(wid.c_str(), nullptr, 10);
  ev.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const bool sent = send(d, ev.xclient.window, False, NoEventMask, &ev) != 0;
  sync(d, False);
  close(d);
  return sent;
}

}  // namespace xtest
