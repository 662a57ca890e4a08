// The part every front end that shows the screen to a person shares: when to
// take input, when to show a frame and when to sleep. A front end built on it
// only delivers its events (to the pc::queue_* functions), presents a frame
// with its damage, and waits until input arrives or a deadline passes.
#pragma once
#include <cstdint>

#include "pc/display.h"
#include "pc/frontend.h"

namespace pc {

class ScreenFrontEnd : public FrontEnd {
 public:
  // Frames of work that draws as it goes (refresh): 20 a second.
  static constexpr std::int64_t BUSY_FRAME_MS = 50;

  // Hands the machine what the queue lets through, takes what arrived
  // since the last call, and lets through what it may of that.
  void pump(const Machine& m) override;
  // Shows what is due (frames at most every frame_interval_ms, blink
  // changes), then sleeps until input, the next blink change, the front
  // end's own deadline or wake_ms. Returns at once while queued input waits
  // for the program.
  void idle(const Machine& m, std::int64_t wake_ms) override;
  // Shows what is due and waits, still taking input, until until_ms.
  void pace(const Machine& m, std::int64_t until_ms) override;
  // Work that draws as it goes is shown at BUSY_FRAME_MS, and not at all
  // when it is over within that time (most loads): each frame costs the
  // program time.
  void refresh(const Machine& m) override;
  bool refresh_due() override;

  // Shows the screen now if it changed, without waiting for the next frame.
  void present_now(const Machine& m);

 protected:
  // Queues every event that arrived since the last call; never blocks.
  virtual void deliver(const Machine& m) = 0;
  // Shows m as it is, in blink phase ph; damage says what changed since the
  // last frame presented.
  virtual void present(const Machine& m, const Damage& damage, BlinkPhase ph) = 0;
  // Waits until input arrives (true), timeout_ms passes (-1: no limit) or a
  // signal cuts the wait short (false).
  virtual bool wait(int timeout_ms) = 0;
  // The shortest time between two frames for m's screen.
  virtual int frame_interval_ms(const Machine& m) const { (void)m; return 16; }
  // A time (pc::now_ms) at which deliver() has something to do without new
  // input (a lone ESC turns into the Esc key); -1 for none.
  virtual std::int64_t own_deadline() const { return -1; }
  // True where the front end's cursor blinks by itself (a terminal's): the
  // cursor's phase then never calls for a frame or a wake-up.
  virtual bool blinks_own_cursor() const { return false; }

 private:
  // Shows the screen if it changed and a frame is due; returns the time of
  // the frame still owed, else -1.
  std::int64_t show_if_due(const Machine& m, std::int64_t now);
  // The blink phase shown at now.
  BlinkPhase phase_at(std::int64_t now) const;
  void show(const Machine& m, std::int64_t now);
  // The next time something must happen (a frame owed, a blink change, the
  // front end's deadline, limit), -1 for none.
  std::int64_t next_deadline(const Machine& m, std::int64_t now, std::int64_t owed, std::int64_t limit) const;

  std::int64_t next_frame_ms_ = 0;
  std::int64_t last_frame_ms_ = 0;
  std::int64_t busy_since_ms_ = -1;  // first refresh since the program last waited
};

}  // namespace pc
