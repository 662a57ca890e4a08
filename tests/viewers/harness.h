// Running the editor for the viewer and optimiser tests: test::play_hooked,
// and a run in a directory of the test's choosing.
#pragma once
#include <functional>
#include <string>

#include "support/run.h"

namespace viewers_test {

using Hooks = test::Hooks;

test::Ended run_script(const std::string& script, const Hooks& hooks,
               const std::string& program_path = ZEB_BINARY);

// Runs the editor with dir as the current directory, calling body after
// start-up; the directory is put back afterwards.
void run_in(const std::string& dir, std::function<void()> body);

}  // namespace viewers_test
