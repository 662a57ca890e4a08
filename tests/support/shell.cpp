/*
 * Quotes arguments for the shell and runs command lines through popen.
 */
#include "support/shell.h"

#include <cstdio>

namespace test {

// Each inner quote closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string run_command(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  // *status stays untouched here, so callers preset it to -1.
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = st;
  return out;
}

bool have_program(const std::string& name) {
  int st = -1;
  run_command("command -v " + shell_quote(name) + " >/dev/null 2>&1", &st);
  return st == 0;
}

}  // namespace test
