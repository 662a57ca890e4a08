// Front ends other than the script register themselves here, so that the
// program can choose one by name without knowing their libraries.
#pragma once
#include <memory>
#include <string>

#include "pc/frontend.h"

namespace pc {

// Opens the front end; on failure returns null and sets error to a one-line
// reason ("no display", ...).
using FrontEndFactory = std::unique_ptr<FrontEnd> (*)(std::string& error);

// Registers a factory under a name ("window", "terminal"). Returns true so it
// can initialise a static. A name registered twice, or more front ends than
// the registry holds, stop the program with a message.
bool register_front_end(const char* name, FrontEndFactory factory);

// The factory of that name, or null when this build has none.
FrontEndFactory find_front_end(const char* name);

}  // namespace pc
