/*
 * Decides when a frame is drawn and how long to sleep in between. idle and pace both loop: read
 * the clock, show a due frame, then wait for the nearest of the owed frame, the next blink change,
 * the front end's own deadline and the caller's limit. show sets the frame times that later calls
 * measure against.
 */
#include "pc/screen_front_end.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/end_request.h"
#include "pc/input_queue.h"

namespace pc {

namespace {

// A negative time means none, so earliest(-1, 500) is 500.
std::int64_t earliest(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// A deadline already past gives 0; a far one is cut to a minute, after which the caller's loop
// works it out again.
int timeout_until(std::int64_t deadline, std::int64_t now) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::clamp<std::int64_t>(deadline - now, 0, 60000));
}

std::int64_t blink_time(std::int64_t now) { return blink_clock_at(now); }

}  // namespace

void ScreenFrontEnd::pump(const Machine& m) {
  release_input();
  deliver(m);
  release_input();
}

BlinkPhase ScreenFrontEnd::phase_at(std::int64_t now) const {
  BlinkPhase ph = blink_phase(blink_time(now));
  if (blinks_own_cursor()) ph.cursor_on = true;
  return ph;
}

void ScreenFrontEnd::show(const Machine& m, std::int64_t now) {
  const BlinkPhase ph = phase_at(now);
  const Damage d = display_take(m, ph);
  present(m, d, ph);
  next_frame_ms_ = now + frame_interval_ms(m);
  last_frame_ms_ = now;
}

std::int64_t ScreenFrontEnd::show_if_due(const Machine& m, std::int64_t now) {
  if (!display_differs(m, phase_at(now))) return -1;
  // After a frame at 1000 with a 16 ms interval, a change seen at 1005 returns 1016.
  if (now < next_frame_ms_) return next_frame_ms_;
  show(m, now);
  return -1;
}

void ScreenFrontEnd::present_now(const Machine& m) {
  const std::int64_t now = now_ms();
  if (display_differs(m, phase_at(now))) show(m, now);
}

std::int64_t ScreenFrontEnd::next_deadline(const Machine& m, std::int64_t now, std::int64_t owed,
                                           std::int64_t limit) const {
  std::int64_t d = earliest(owed, limit);
  const std::int64_t blink = next_blink_change(m, blink_time(now), !blinks_own_cursor());
  // Only the distance to the change carries over from the blink clock: 50 ms ahead there is now +
  // 50 here.
  if (blink >= 0) d = earliest(d, now + (blink - blink_time(now)));
  return earliest(d, own_deadline());
}

void ScreenFrontEnd::idle(const Machine& m, std::int64_t wake_ms) {
  // Ends the busy stretch, so the next refresh_due starts counting afresh.
  busy_since_ms_ = -1;
  for (;;) {
    const std::int64_t now = now_ms();
    if (wake_ms >= 0 && now >= wake_ms) return;
    const std::int64_t owed = show_if_due(m, now);
    if (input_waiting()) return;  // queued input waits for more queries
    const std::int64_t own = own_deadline();
    if (own >= 0 && now >= own) return;  // the query's pump has work
    if (wait(timeout_until(next_deadline(m, now, owed, wake_ms), now))) return;
    if (end_requested()) return;  // a signal: the query acts on it
  }
}

void ScreenFrontEnd::pace(const Machine& m, std::int64_t until_ms) {
  for (;;) {
    const std::int64_t now = now_ms();
    // Comes before the time check, so a due frame is shown even when until_ms has passed.
    const std::int64_t owed = show_if_due(m, now);
    if (now >= until_ms) return;
    const std::int64_t own = own_deadline();
    if (own >= 0 && now >= own) return;
    if (wait(timeout_until(next_deadline(m, now, owed, until_ms), now)))
      pump(m);
    else if (end_requested())
      return;
  }
}

bool ScreenFrontEnd::refresh_due() {
  const std::int64_t now = now_ms();
  if (busy_since_ms_ < 0) busy_since_ms_ = now;
  return now - busy_since_ms_ >= BUSY_FRAME_MS && now - last_frame_ms_ >= BUSY_FRAME_MS;
}

void ScreenFrontEnd::refresh(const Machine& m) {
  if (refresh_due()) show_if_due(m, now_ms());
}

}  // namespace pc
