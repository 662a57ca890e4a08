#include "core/state.h"

#include <cstdio>
#include <cstdlib>

namespace core {

namespace {
constexpr int MAX_RESETS = 64;
ResetFn g_resets[MAX_RESETS];
// Constant-initialised, so already zero when static initialisers in other files register.
int g_reset_count = 0;
}  // namespace

// Registration runs before main: a reset that did not fit would leave its
// module's state from one test to the next, so the program stops instead.
bool register_reset(ResetFn fn) {
  if (g_reset_count >= MAX_RESETS) {
    std::fprintf(stderr, "zeb: more than %d module resets registered: raise MAX_RESETS in core/state.cpp\n",
                 MAX_RESETS);
    std::abort();
  }
  g_resets[g_reset_count++] = fn;
  return true;
}

void reset_all_state() {
  for (int i = 0; i < g_reset_count; ++i) g_resets[i]();
}

}  // namespace core
