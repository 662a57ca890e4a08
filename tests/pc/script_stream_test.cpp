// zeb --play reads its script as it runs: the memory it takes is bounded by
// its longest line, not by what its lines expand to (a type line of
// megabytes is typed key by key, not made into a command a key first).
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "support/run.h"

namespace {

// The largest resident size of zeb --play on script, in kB, read from the
// child's /proc status as it exits (stopped there under ptrace): the peak of
// the program alone. Its rusage peak would not do, as it starts at this test
// process's size at the fork. -1 when the run did not end with status 0.
// AddressSanitizer's quarantine would keep every freed block, so it is turned
// off for the child; and its leak check cannot run under ptrace (the rest of
// the suite checks leaks).
long peak_kb(const std::string& script) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(122);
    ::execl(ZEB_BINARY, ZEB_BINARY, "--play", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;  // stopped at the exec
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  long peak = -1;
  int pass_on = 0;
  for (;;) {
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (!WIFSTOPPED(status)) break;
    pass_on = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    } else {
      pass_on = WSTOPSIG(status);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return peak;
}

TEST(ScriptStream, LongTypeLineTakesMemoryForTheLineOnly) {
  const std::string dir = test::temp_dir();
  const long small = peak_kb(test::write_file(dir + "/small.txt", "poll 5\ntype a\npoll 5\n"));
  ASSERT_GT(small, 0);
  // 2 MB to type: as a command a key, some 150 MB.
  const std::string script = dir + "/big.txt";
  test::write_file(script, "poll 5\ntype " + std::string(2 << 20, 'a') + "\npoll 5\n");
  const long big = peak_kb(script);
  ASSERT_GT(big, 0);
  EXPECT_LT(big - small, 20 * 1024) << "kB beyond a small script's";
}

// Many lines: the same.
TEST(ScriptStream, ManyLinesTakeMemoryForOneLine) {
  const std::string dir = test::temp_dir();
  const long small = peak_kb(test::write_file(dir + "/small.txt", "poll 5\nmove 1 0\npoll 5\n"));
  const std::string script = dir + "/big.txt";
  {
    std::string lines = "poll 5\n";
    for (int i = 0; i < 200000; ++i) lines += "move 1 0\nsnap /dev/null\n";  // 400,000 commands
    test::write_file(script, lines);
  }
  const long big = peak_kb(script);
  ASSERT_GT(small, 0);
  ASSERT_GT(big, 0);
  EXPECT_LT(big - small, 8 * 1024) << "kB beyond a small script's";
}

}  // namespace
