/*
 * Runs the built program through the shell and collects its results from files in dir.
 */
#include "support/process.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "support/run.h"

namespace test {

Outcome run_zeb(const std::string& dir, const std::string& args) {
  // The variable assignment applies to this one command; args is unquoted so the shell splits it.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + ZEB_BINARY + " " + args + " >" +
                          dir + "/out 2>" + dir + "/err </dev/null";
  const int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_text(dir + "/out"), read_text(dir + "/err")};
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace test
