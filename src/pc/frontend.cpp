/*
 * Offers a child the terminal only when standard input and output are terminals and this process
 * group is in the foreground.
 */
#include "pc/frontend.h"

#include <unistd.h>

namespace pc {

FrontEnd::ChildTerminal FrontEnd::child_terminal() const {
  const bool ours = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp();
  return ours ? ChildTerminal::terminal : ChildTerminal::none;
}

}  // namespace pc
