// The window front end: the PC stand-in's screen in an SDL2 window, drawn
// as a VGA shows it, with the mouse and keyboard of the desktop.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/input_queue.h"
#include "pc/machine.h"
#include "pc/screen_front_end.h"
#include "pc/sdl/keys.h"
#include "pc/sdl/render.h"

namespace pc::sdl {

struct SdlApi;

// Where the 640 x 400 screen lies in a window of w x h pixels.
struct Layout {
  int scale = 1;
  int x = 0;
  int y = 0;
};
Layout layout_for(int w, int h);

class WindowFrontEnd : public ScreenFrontEnd {
 public:
  // Opens the window; on failure returns null and sets error to one line.
  static std::unique_ptr<WindowFrontEnd> open(std::string& error);
  ~WindowFrontEnd() override;

  void suspend(const Machine& m) override;
  void set_title(const char* file_name) override;
  void set_clipboard_text(const char* utf8) override;

 protected:
  void deliver(const Machine& m) override;
  void present(const Machine& m, const Damage& damage, BlinkPhase ph) override;
  bool wait(int timeout_ms) override;
  int frame_interval_ms(const Machine&) const override { return frame_interval_ms_; }

 private:
  WindowFrontEnd(const SdlApi* api, void* window);
  void mouse_at(int wx, int wy);

  const SdlApi* api_;
  void* window_;  // SDL_Window
  int x_fd_ = -1;  // the X server connection, when the window is on X11
  KeyTranslator keys_{KeySink{queue_key_press, queue_key_release}};
  Layout layout_;
  std::uint16_t buttons_ = 0;
  // Where the mouse was last reported in the window (-1: not yet).
  int mouse_wx_ = -1, mouse_wy_ = -1;
  int frame_interval_ms_ = 16;
  // The 640 x 400 screen as last drawn, before scaling into the window.
  std::uint32_t base_[SCREEN_WIDTH * SCREEN_HEIGHT] = {};
};

}  // namespace pc::sdl
