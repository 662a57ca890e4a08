// Which front end a run opens.
#pragma once
#include <memory>
#include <string>

#include "app/command_line.h"
#include "pc/frontend.h"

namespace app {

// The script's headless front end with --play; otherwise the console asked
// for, or the window and then the terminal. On failure returns null and sets
// error to a one-line reason.
std::unique_ptr<pc::FrontEnd> open_front_end(const CommandLine& cl, std::string& error);

}  // namespace app
