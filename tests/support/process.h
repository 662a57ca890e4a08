// Test support: the built program run as a process of its own.
#pragma once
#include <string>

namespace test {

// What a run of the program left: its exit status (-1 when a signal ended
// it) and what it wrote to stdout and stderr.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs the built program with a shell command line's arguments, in dir's
// files "out" and "err", standard input from /dev/null.
Outcome run_zeb(const std::string& dir, const std::string& args);

// The number of lines of s.
int lines(const std::string& s);

}  // namespace test
