/*
 * Looks processes up in /proc, which is read afresh on every call, and picks them by parent and
 * name or by what their environment holds. Nothing is cached, so a list can be out of date as soon
 * as it is returned; a process that ends midway reads as empty text or as the default values.
 * end_marked polls the environment search until it finds nothing, and kills what outlasts the
 * wait.
 */
#include "support/proc.h"

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/wait.h"

namespace test {

namespace {

// A /proc file whole; "" when the process has gone. Read with stdio: a
// process may end between the listing and the read.
std::string read_proc(int pid, const char* file) {
  std::string out;
  const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

std::vector<int> all_pids() {
  std::vector<int> pids;
  if (DIR* d = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] >= '1' && e->d_name[0] <= '9' && std::strspn(e->d_name, "0123456789") == std::strlen(e->d_name))
        pids.push_back(std::atoi(e->d_name));
    ::closedir(d);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

ProcStat proc_stat(int pid) {
  ProcStat s;
  const std::string stat = read_proc(pid, "stat");
  // The name may itself hold brackets or blanks, so it runs from the first "(" to the last ")": "7
  // (a) b) S 1" gives comm "a) b", state S and ppid 1.
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return s;
  char state = '?';
  int ppid = -1;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) return s;
  s.state = state;
  s.ppid = ppid;
  s.comm = stat.substr(open + 1, close - open - 1);
  return s;
}

std::vector<int> processes_with_env(const std::string& entry) {
  std::vector<int> found;
  // A NUL on both sides limits a match to a whole entry: A=1 finds neither A=12 nor BA=1. The NUL
  // put before environ lets its first entry match too.
  const std::string want = entry + '\0';
  for (const int pid : all_pids()) {
    const std::string env = '\0' + read_proc(pid, "environ");
    if (env.find('\0' + want) != std::string::npos) found.push_back(pid);
  }
  return found;
}

void end_marked(const std::string& mark, int ms) {
  const bool gone = wait_until([&] {
    const auto left = processes_with_env(mark);
    for (const int pid : left)
      if (proc_stat(pid).state == 'T') ::kill(pid, SIGCONT);
    return left.empty();
  }, ms, 10);
  if (gone) return;
  // Searched again, as the set may have changed since the last look. kill only sends the signal,
  // hence the second wait.
  for (const int pid : processes_with_env(mark)) ::kill(pid, SIGKILL);
  wait_until([&] { return processes_with_env(mark).empty(); }, 5000, 10);
}

std::vector<int> children_of(int ppid, const std::string& comm) {
  std::vector<int> found;
  for (const int pid : all_pids()) {
    const ProcStat s = proc_stat(pid);
    if (s.ppid == ppid && s.comm == comm) found.push_back(pid);
  }
  return found;
}

}  // namespace test
