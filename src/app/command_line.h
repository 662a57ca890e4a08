// The command line: options, the FILE, and the usage text.
#pragma once
#include <string>
#include <vector>

#include "pc/term/colour_choice.h"

namespace app {

struct CommandLine;

// Something a run does instead of the editor (an option chooses it); returns
// the exit status.
using Task = int (*)(const CommandLine&);

// An option is a row of the table in command_line.cpp. One that makes the
// run do something other than edit stores its values here and sets task to
// a function in a file of its own; zeb_main calls it after the reset.
struct CommandLine {
  std::string console;      // "window", "terminal", or empty: the first that opens
  // --colours=vga|16; automatic: as the terminal says.
  pc::term::ColourChoice colours = pc::term::ColourChoice::automatic;
  std::string script_path;  // --play: headless, input from this script
  std::string file;         // FILE, loaded at start
  std::vector<std::string> operands;  // the arguments that are no options, in order
  Task task = nullptr;      // null: the editor
};

// Reads argv into out. Returns -1 when the run goes on, otherwise the exit
// status (after --help or --version, or a one-line error on stderr: 2).
int parse_command_line(int argc, char** argv, CommandLine& out);

}  // namespace app
