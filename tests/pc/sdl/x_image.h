// The pixels of a window as the X server holds them, read over a connection
// of the test's own: what the user sees, independent of the window front
// end's own copy. libX11 is loaded at run time, as the program loads SDL.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace xtest {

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
  static void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return img;
  using Open = Display* (*)(const char*);
  using Close = int (*)(Display*);
  using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
  auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
  auto get = reinterpret_cast<GetImage>(dlsym(x11, "XGetImage"));
  auto attributes = reinterpret_cast<GetAttributes>(dlsym(x11, "XGetWindowAttributes"));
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

}  // namespace xtest
