// The program's one clock: steady time, which no change of the wall clock
// moves. Every schedule (frames, blinking, refreshes while busy, keyboard
// pointer steps, waits for the rest of a key sequence) reads it, so a test
// can run them all on a clock of its own.
#pragma once
#include <cstdint>

namespace pc {

std::int64_t now_us();
inline std::int64_t now_ms() { return now_us() / 1000; }

// Puts clock_us (microseconds) in place of the steady clock; null puts the
// steady clock back.
void set_clock(std::int64_t (*clock_us)());

}  // namespace pc
