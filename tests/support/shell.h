// Test support: shell command lines run from a test or benchmark. Needs no
// GoogleTest, so benchmarks use it too.
#pragma once
#include <string>

namespace test {

// s in single quotes for /bin/sh.
std::string shell_quote(const std::string& s);

// Runs a shell command and returns what it wrote to stdout; its status (as
// pclose gives it) goes to *status.
std::string run_command(const std::string& cmd, int* status = nullptr);

// Whether the program is on PATH.
bool have_program(const std::string& name);

}  // namespace test
