#include "pc/end_request.h"

#include <csignal>

namespace pc {

static volatile std::sig_atomic_t g_end_signal = 0;
static EndHook g_end_hook = nullptr;
static bool g_in_hook = false;
static volatile std::sig_atomic_t g_hook_set = 0;

void request_end(int signo) noexcept { g_end_signal = signo; }
int end_requested() noexcept { return g_end_signal; }
bool end_hook_set() noexcept { return g_hook_set != 0; }

void clear_end_request() noexcept {
  g_end_signal = 0;
  g_in_hook = false;
}

void set_end_hook(EndHook hook) {
  g_end_hook = hook;
  g_hook_set = hook != nullptr;
  g_in_hook = false;
}

// The request stays set while the hook runs, so that a handler can tell a
// second signal (the user insisting) from the first.
void check_end_request() {
  int signo = g_end_signal;
  if (signo == 0 || !g_end_hook || g_in_hook) return;
  g_in_hook = true;
  g_end_hook(signo);
}

}  // namespace pc
