// xterm on the test's private X server (pc/sdl/xvfb.h): an independent
// terminal that gets real X input from xdotool. A child of the test, so it
// ends with the test, a failed assertion's early return included; so does
// what it runs (it carries a mark in its environment), given the time to
// act on the hang-up first.
#pragma once
#include <string>

#include "support/child.h"

namespace test {

class Xterm {
 public:
  // Starts xterm of cols x rows cells (titled title unless empty) running
  // the shell command line command in dir, with LANG=C.UTF-8.
  Xterm(const std::string& dir, int cols, int rows, const std::string& title, const std::string& command);
  ~Xterm();
  Xterm(const Xterm&) = delete;
  Xterm& operator=(const Xterm&) = delete;

  // Waits for the window whose name holds name, focuses it and measures its
  // cells; false if no such window came.
  bool find_window(const std::string& name);
  const std::string& window() const { return wid_; }
  pid_t pid() const { return child_.pid(); }
  // The width of a cell in pixels; 0 when the window could not be measured.
  double cell_width() const { return cw_; }
  // Moves the X pointer into cell (col, row), 0-based, at `down` of the
  // cell's height from its top.
  void point(int col, int row, double down = 0.5);

 private:
  std::string mark_;  // NAME=value in the environment of all xterm runs
  Child child_;
  int cols_, rows_;
  std::string wid_;
  double cw_ = 0, ch_ = 0;
};

}  // namespace test
