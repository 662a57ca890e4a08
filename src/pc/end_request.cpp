#include "pc/end_request.h"

#include <csignal>

namespace pc {

static volatile std::sig_atomic_t g_end_signal = 0;
static EndHook g_end_hook = nullptr;

void request_end(int signo) noexcept { g_end_signal = signo; }
int end_requested() noexcept { return g_end_signal; }
void clear_end_request() noexcept { g_end_signal = 0; }
void set_end_hook(EndHook hook) { g_end_hook = hook; }

void check_end_request() {
  int signo = g_end_signal;
  if (signo == 0 || !g_end_hook) return;
  g_end_signal = 0;
  g_end_hook(signo);
}

}  // namespace pc
