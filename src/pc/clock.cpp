/*
 * Reads the time through one replaceable function, which is never null because set_clock turns
 * null into steady_us.
 */
#include "pc/clock.h"

#include <chrono>

namespace pc {

namespace {

std::int64_t steady_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Constant-initialized, so now_us already works in other files' static initializers.
std::int64_t (*g_clock_us)() = steady_us;

}  // namespace

std::int64_t now_us() { return g_clock_us(); }

void set_clock(std::int64_t (*clock_us)()) { g_clock_us = clock_us ? clock_us : steady_us; }

}  // namespace pc
