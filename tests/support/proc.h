// Other processes as /proc shows them, for tests and benchmarks that start
// programs which are not their children (in a tmux pane, under screen).
// Needs no GoogleTest.
#pragma once
#include <string>
#include <vector>

namespace test {

struct ProcStat {
  char state = '?';  // R, S, T while stopped, Z ...; '?' when gone
  int ppid = -1;
  std::string comm;  // the program's name, as in "(zeb)" without the brackets
};

// What /proc/pid/stat says of pid.
ProcStat proc_stat(int pid);

// Every process whose environment holds entry ("NAME=value"), in pid order.
std::vector<int> processes_with_env(const std::string& entry);

// Every child of ppid running the program comm, in pid order.
std::vector<int> children_of(int ppid, const std::string& comm);

}  // namespace test
