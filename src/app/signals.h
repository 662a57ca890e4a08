// Ending the run on SIGTERM or SIGHUP without losing the picture.
#pragma once

namespace app {

// Thrown out of the editor when a signal ends the run.
struct EndedBySignal {
  int signo;
};

// Installs the handlers and the end hook: the next input query after a
// signal writes a picture that no file holds to a rescue file and throws
// EndedBySignal.
void install_end_signals();
// Puts back what install_end_signals replaced.
void restore_end_signals();
// The line to print once the terminal is the user's again ("" for none).
const char* end_message();

}  // namespace app
