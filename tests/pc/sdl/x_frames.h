// The frames a window shows, counted as the X server sees them: the DAMAGE
// extension reports every drawing into the window to a connection of the
// test's own, independent of the window front end's own account. A frame's
// drawing (one put per changed row, then a round trip) reaches the server
// in one batch, so its reports carry one server time, give or take a
// millisecond, while frames lie at least a frame interval apart: reports
// closer than SAME_FRAME_MS are one frame. Asked to, the same connection
// sees the input the server sends the window (keys, pointer motion), which
// gives the time from input to the frame after it, in the server's
// milliseconds. Button presses go to one client only, the front end.
// Header-only, for the tests and the benchmarks.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef ZEB_HAVE_XDAMAGE
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#endif

namespace xtest {

// Frames that followed input, and the time from the first input since the
// frame before to the frame.
struct InputLatency {
  std::uint64_t frames = 0;
  double total_ms = 0;
  double max_ms = 0;
};

#ifdef ZEB_HAVE_XDAMAGE

class WindowFrames {
 public:
  static constexpr long SAME_FRAME_MS = 4;

  // Counts from now the frames of window wid (as xdotool names it), on the
  // display that DISPLAY names; with time_input, also times input to frame.
  explicit WindowFrames(const std::string& wid, bool time_input = false) {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    int error_base = 0;
    if (!XDamageQueryExtension(dpy_, &event_base_, &error_base)) return;
    const Window win = std::strtoul(wid.c_str(), nullptr, 10);
    damage_ = XDamageCreate(dpy_, win, XDamageReportRawRectangles);
    if (time_input) select_input(win);
    XSync(dpy_, False);
  }
  ~WindowFrames() {
    if (!dpy_) return;
    if (damage_) XDamageDestroy(dpy_, damage_);
    XCloseDisplay(dpy_);
  }
  WindowFrames(const WindowFrames&) = delete;
  WindowFrames& operator=(const WindowFrames&) = delete;

  // False when the server has no DAMAGE extension (nothing is counted).
  bool ok() const { return damage_ != 0; }

  // Frames shown so far. A round trip first: every frame the program sent
  // before the call (the window front end ends each with a round trip of its
  // own) is counted.
  std::uint64_t frames() {
    take();
    return frames_;
  }
  InputLatency input_latency() {
    take();
    return latency_;
  }
  // A round trip to the server: input sent before it (xdotool's, which
  // ends with a round trip of its own) has been passed on to the window.
  void round_trip() {
    if (dpy_) XSync(dpy_, False);
  }

 private:
  // Keys as core events, as the window front end takes them; motion as the
  // input extension's, as the front end takes it. The server gives an event
  // in one of the two forms only, the extension's where any client asks for
  // it: asking for the other form would take it from the front end, or never
  // see it.
  void select_input(Window win) {
    XSelectInput(dpy_, win, KeyPressMask | KeyReleaseMask);
    int event = 0, error = 0, major = 2, minor = 2;
    if (XQueryExtension(dpy_, "XInputExtension", &xi_opcode_, &event, &error) &&
        XIQueryVersion(dpy_, &major, &minor) == Success) {
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(bits, XI_Motion);
      XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
      XISelectEvents(dpy_, win, &mask, 1);
    }
  }
  void take() {
    if (!ok()) return;
    XSync(dpy_, False);
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == event_base_ + XDamageNotify) {
        const Time t = reinterpret_cast<const XDamageNotifyEvent&>(ev).timestamp;
        if (frames_ == 0 || static_cast<long>(t - last_report_) >= SAME_FRAME_MS) {
          ++frames_;
          if (input_pending_) {
            const double ms = static_cast<double>(static_cast<long>(t - first_input_));
            ++latency_.frames;
            latency_.total_ms += ms;
            if (ms > latency_.max_ms) latency_.max_ms = ms;
            input_pending_ = false;
          }
        }
        last_report_ = t;
      } else if (ev.type == KeyPress || ev.type == KeyRelease) {
        note_input(ev.xkey.time);
      } else if (ev.type == GenericEvent && ev.xcookie.extension == xi_opcode_ && XGetEventData(dpy_, &ev.xcookie)) {
        const Time t = static_cast<const XIDeviceEvent*>(ev.xcookie.data)->time;
        XFreeEventData(dpy_, &ev.xcookie);
        note_input(t);
      }
    }
  }
  void note_input(Time t) {
    if (!input_pending_) first_input_ = t;
    input_pending_ = true;
  }

  Display* dpy_ = nullptr;
  int event_base_ = 0;
  int xi_opcode_ = -1;
  Damage damage_ = 0;
  std::uint64_t frames_ = 0;
  Time last_report_ = 0;
  bool input_pending_ = false;
  Time first_input_ = 0;
  InputLatency latency_;
};

#else

// Built without libxdamage: nothing is counted.
class WindowFrames {
 public:
  explicit WindowFrames(const std::string&) {}
  bool ok() const { return false; }
  std::uint64_t frames() { return 0; }
  InputLatency input_latency() { return {}; }
  void round_trip() {}
};

#endif

}  // namespace xtest
