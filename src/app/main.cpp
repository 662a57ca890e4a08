#include <signal.h>
#include <unistd.h>

#include "app/app.h"

int main(int argc, char** argv) {
  const int status = zeb_main(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
  // The leak check of a sanitizer build runs after this and stops the
  // program under ptrace. A SIGCONT at that moment (a shell passes one on
  // with the SIGHUP of a terminal that closes) cancels the stop, and the
  // check then waits for it for ever, spinning. An alarm ends such a run
  // instead; a check that works takes well under a second.
  ::signal(SIGALRM, SIG_DFL);
  ::alarm(20);
#endif
  return status;
}
