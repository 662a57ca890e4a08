// The program: command line, choice of front end, the editor run.
#pragma once

// Runs zeb with the given arguments and returns the exit status. Module state
// is reset first, so a test may call it more than once.
int zeb_main(int argc, char** argv);

namespace app {

// How the last zeb_main run ended: the exit status does not tell a quit
// from a script that ran out (both 0).
enum class RunEnd {
  not_run,           // refused (bad command line or script, no front end) or another task
  quit,              // the editor quit
  script_exhausted,  // an input query found the script exhausted
  signal             // a signal ended it
};
RunEnd last_run_end();

}  // namespace app
