// Runs the editor on a script like test::play, but with a chosen program
// path (which decides where the help file is looked for) and with hooks that
// run after the state reset and after start-up, so that a test can set up the
// picture or call a command directly.
#pragma once
#include <functional>
#include <string>

namespace viewers_test {

struct Hooks {
  std::function<void()> after_reset;  // before start-up
  std::function<void()> after_start;  // before the main loop
};

int run_script(const std::string& script, const Hooks& hooks,
               const std::string& program_path = ZEB_BINARY);

// Runs the editor with dir as the current directory, calling body after
// start-up; the directory is put back afterwards.
void run_in(const std::string& dir, std::function<void()> body);

}  // namespace viewers_test
