#include "app/signals.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/rescue.h"
#include "pc/end_request.h"
#include "pc/safe_name.h"
#include "pc/signals.h"

namespace app {
namespace {

// The signal owner only notes the signal; the next input query calls
// end_on_signal, which writes the rescue file and ends the run.
std::string g_end_message;

[[noreturn]] void end_on_signal(int signo) {
  pc::hold_end_signals();  // more of them wait until the rescue is written and named
  g_end_message.clear();
  if (picture_unstored()) {
    const char* path = write_rescue_file();
    const int err = errno;  // why it could not be written, before any allocation
    if (path[0] != '\0')
      g_end_message = "zeb: the unsaved picture was written to " + pc::safe_name(path) + "\n";
    else
      g_end_message = std::string("zeb: the unsaved picture could not be written to a rescue file: ") +
                      std::strerror(err) + "\n";
  }
  throw EndedBySignal{signo};
}

}  // namespace

void install_end_signals() {
  g_end_message.clear();
  pc::clear_end_request();
  pc::set_end_hook(end_on_signal);
  pc::install_signal_handlers();
}

void restore_end_signals() {
  pc::uninstall_signal_handlers();
  pc::set_end_hook(nullptr);
}

const char* end_message() { return g_end_message.c_str(); }

}  // namespace app
