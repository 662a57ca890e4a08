// The terminal front end: the PC's screen in an xterm-compatible terminal
// (the alternate screen in raw mode), input from its keyboard and mouse.
#pragma once
#include <memory>
#include <string>

#include "pc/frontend.h"

namespace pc::term {

// Opens the front end on standard input and output; null with a reason when
// they are not a terminal.
std::unique_ptr<FrontEnd> open_terminal(std::string& error);

}  // namespace pc::term
