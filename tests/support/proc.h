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

// What a terminal ran, once the terminal is gone: waits up to ms for every
// process whose environment holds mark to end (one that is stopped is
// continued, so that it sees its SIGHUP; an editor writes its rescue file),
// then kills what is left. A test that ends a terminal must not leave a
// program behind that did not end on the hang-up (a fault, or a sanitizer
// build's leak check stuck at the exit).
void end_marked(const std::string& mark, int ms = 10000);

// Every child of ppid running the program comm, in pid order.
std::vector<int> children_of(int ppid, const std::string& comm);

}  // namespace test
