// The window front end: the PC stand-in's screen in an SDL2 window, drawn
// as a VGA shows it, with the mouse and keyboard of the desktop.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/sdl/keys.h"
#include "pc/sdl/render.h"

namespace pc::sdl {

struct SdlApi;

// Figures for the benchmark: frames shown, and for frames that followed
// input, the time from the input event to the frame.
struct WindowStats {
  std::uint64_t frames = 0;
  std::uint64_t input_frames = 0;
  double latency_total_ms = 0;
  double latency_max_ms = 0;
};

// Where the 640 x 400 screen lies in a window of w x h pixels.
struct Layout {
  int scale = 1;
  int x = 0;
  int y = 0;
};
Layout layout_for(int w, int h);

// Puts a close request (as from the window manager) into the event queue of
// the open window; safe from any thread. Does nothing without SDL.
void push_close_request();

class WindowFrontEnd : public FrontEnd {
 public:
  // Opens the window; on failure returns null and sets error to one line.
  static std::unique_ptr<WindowFrontEnd> open(std::string& error);
  ~WindowFrontEnd() override;

  void pump() override;
  void idle(const Machine& m, std::int64_t wake_ms) override;
  void pace(const Machine& m, std::int64_t until_ms) override;
  void refresh(const Machine& m) override;
  void suspend() override;
  void set_title(const char* file_name) override;

  // For tests and the benchmark.
  const WindowStats& stats() const { return stats_; }
  BlinkPhase phase_at(std::int64_t ms) const;
  // The 0x00RRGGBB colour of window pixel (x, y) as last presented.
  std::uint32_t window_pixel(int x, int y) const;
  Layout layout() const { return layout_; }
  BlinkPhase shown_phase() const { return shown_phase_; }
  // Puts a close request (as from the window manager) into the event queue.
  void request_close();
  // Shows the screen now if it changed, without waiting for the next frame.
  void present_now(const Machine& m);

 private:
  WindowFrontEnd(const SdlApi* api, void* window);
  bool changed(const Machine& m, BlinkPhase ph) const;
  void present(const Machine& m, BlinkPhase ph, std::int64_t now);
  // Shows the screen if it changed and a frame is due; returns the time of
  // the next due frame when one is still owed, else -1.
  std::int64_t show_if_due(const Machine& m, std::int64_t now);
  std::int64_t blink_deadline(const Machine& m, std::int64_t now) const;
  // Waits until an event is queued (true), timeout_ms passes or a signal
  // arrives (false); -1 waits without limit.
  bool wait_event(int timeout_ms);
  void mouse_at(int wx, int wy);
  // True while the rest of the event queue waits for the program to see
  // the last button change or key of keyboard pointer mode.
  bool holding();
  void hold(int queries, bool until_mouse_read);
  void note_input(std::uint32_t sdl_ticks);

  const SdlApi* api_;
  void* window_;  // SDL_Window
  int x_fd_ = -1;  // the X server connection, when the window is on X11
  KeyTranslator keys_;
  Layout layout_;
  std::uint16_t buttons_ = 0;
  // Where the mouse was last reported in the window (-1: not yet).
  int mouse_wx_ = -1, mouse_wy_ = -1;
  std::uint64_t hold_until_query_ = 0;  // 0: no hold
  bool hold_for_mouse_read_ = false;
  std::int64_t epoch_ms_ = 0;
  std::int64_t frame_interval_ms_ = 16;
  std::int64_t next_frame_ms_ = 0;
  std::int64_t last_frame_ms_ = 0;
  std::int64_t busy_since_ms_ = -1;  // first refresh since the program last waited
  bool full_ = true;
  std::int64_t input_ticks_ = -1;  // first input since the last frame
  WindowStats stats_;

  // What the window shows.
  std::uint8_t shown_mode_ = 0;
  bool shown_blink_enabled_ = true;
  BlinkPhase shown_phase_;
  int shown_cursor_col_ = 0;
  int shown_cursor_row_ = 25;
  std::uint8_t shown_text_[TEXT_BYTES] = {};
  std::uint8_t shown_font_[FONT_BYTES] = {};
  std::uint8_t shown_fb_[GFX_BYTES] = {};
  std::uint8_t shown_palette_[PALETTE_BYTES] = {};
  std::uint32_t base_[SCREEN_W * SCREEN_H] = {};
};

}  // namespace pc::sdl
