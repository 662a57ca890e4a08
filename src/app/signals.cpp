#include "app/signals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "files/rescue.h"
#include "pc/end_request.h"
#include "pc/signals.h"

namespace app {
namespace {

// The signal owner only notes the signal; the next input query calls
// end_on_signal, which writes the rescue file and ends the run.
char g_end_message[PATH_MAX + 160];

[[noreturn]] void end_on_signal(int signo) {
  pc::hold_end_signals();  // more of them wait until the rescue is written and named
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
  pc::install_signal_handlers();
}

void restore_end_signals() {
  pc::uninstall_signal_handlers();
  pc::set_end_hook(nullptr);
}

const char* end_message() { return g_end_message; }

}  // namespace app
