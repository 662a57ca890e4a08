/*
 * Collects reset functions in a fixed table and calls them in turn.
 */
#include "core/state.h"

namespace core {

namespace {
constexpr int MAX_RESETS = 64;
ResetFn g_resets[MAX_RESETS];
// Constant-initialised, so already zero when static initialisers in other files register.
int g_reset_count = 0;
}  // namespace

bool register_reset(ResetFn fn) {
  if (g_reset_count < MAX_RESETS) g_resets[g_reset_count++] = fn;
  return true;
}

void reset_all_state() {
  for (int i = 0; i < g_reset_count; ++i) g_resets[i]();
}

}  // namespace core
