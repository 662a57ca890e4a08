// The program: command line, choice of front end, the editor run.
#pragma once

namespace app {

// How a run ended: the exit status does not tell a quit from a script that
// ran out (both 0).
enum class RunEnd {
  not_run,           // refused (bad command line or script, no front end) or another task
  quit,              // the editor quit
  script_exhausted,  // an input query found the script exhausted
  signal             // a signal ended it
};

struct RunResult {
  int status;  // the exit status
  RunEnd end;
};

// Runs zeb with the given arguments. Module state is reset first, so a
// process may run it more than once.
RunResult run(int argc, char** argv);

}  // namespace app

// app::run's exit status: the program's main.
int zeb_main(int argc, char** argv);
