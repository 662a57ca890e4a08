#include "support/xterm.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/proc.h"
#include "support/wait.h"

namespace test {

Xterm::Xterm(const std::string& dir, int cols, int rows, const std::string& title, const std::string& command)
    : cols_(cols), rows_(rows) {
  static int started = 0;
  mark_ = "ZEB_TEST_XTERM=" + std::to_string(::getpid()) + "-" + std::to_string(++started);
  std::fflush(nullptr);  // the child must not write the test's buffered output again
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("LANG", "C.UTF-8", 1);
    const std::size_t eq = mark_.find('=');
    ::setenv(mark_.substr(0, eq).c_str(), mark_.substr(eq + 1).c_str(), 1);
    const std::string geometry = std::to_string(cols) + "x" + std::to_string(rows) + "+0+0";
    if (title.empty())
      ::execlp("xterm", "xterm", "-geometry", geometry.c_str(), "-e", "sh", "-c", command.c_str(),
               static_cast<char*>(nullptr));
    else
      ::execlp("xterm", "xterm", "-T", title.c_str(), "-geometry", geometry.c_str(), "-e", "sh", "-c",
               command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  child_ = Child(pid);
}

Xterm::~Xterm() {
  child_ = Child();  // kills xterm if it still runs: its terminal hangs up
  end_marked(mark_);
}

bool Xterm::find_window(const std::string& name) {
  wid_ = xtest::find_window(name);
  if (wid_.empty()) return false;
  // Asked again until it has it: a window just mapped may not take it yet.
  wait_until([&] {
    xtest::xdotool("windowfocus " + wid_);
    return xtest::xdotool("getwindowfocus") == wid_;
  }, 10000, 50);
  xtest::cell_size(wid_, cols_, rows_, cw_, ch_);
  return true;
}

void Xterm::point(int col, int row, double down) {
  xtest::xdotool("mousemove --window " + wid_ + " " + std::to_string(static_cast<int>((col + 0.5) * cw_)) + " " +
                 std::to_string(static_cast<int>((row + down) * ch_)));
}

}  // namespace test
