#include "app/signals.h"

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "files/rescue.h"
#include "pc/end_request.h"

namespace app {
namespace {

// The handler only notes the signal; the next input query calls
// end_on_signal, which writes the rescue file and ends the run.
const int kEndSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_old_actions[2];
char g_end_message[PATH_MAX + 160];

// A second signal while the first is being handled ends the process at once.
void on_end_signal(int signo) {
  if (pc::end_requested() != 0) {
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  pc::request_end(signo);
}

[[noreturn]] void end_on_signal(int signo) {
  g_end_message[0] = '\0';
  if (picture_unstored()) {
    const char* path = write_rescue_file();
    if (path[0] != '\0')
      std::snprintf(g_end_message, sizeof g_end_message,
                    "zeb: the unsaved picture was written to %s\n", path);
    else
      std::snprintf(g_end_message, sizeof g_end_message,
                    "zeb: the unsaved picture could not be written to a rescue file: %s\n",
                    std::strerror(errno));
  }
  throw EndedBySignal{signo};
}

}  // namespace

void install_end_signals() {
  g_end_message[0] = '\0';
  pc::clear_end_request();
  pc::set_end_hook(end_on_signal);
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns, and the query sees the flag
  for (int i = 0; i < 2; ++i) sigaction(kEndSignals[i], &sa, &g_old_actions[i]);
}

void restore_end_signals() {
  pc::set_end_hook(nullptr);
  for (int i = 0; i < 2; ++i) sigaction(kEndSignals[i], &g_old_actions[i], nullptr);
}

const char* end_message() { return g_end_message; }

}  // namespace app
