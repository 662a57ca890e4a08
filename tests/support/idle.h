// Whether a program has taken all the input it was given, as the kernel
// shows it: the thread that reads the input sleeps in a wait for more
// (poll, select) and is not woken for a while. Input that had reached the
// program would have woken it; a frame it still owed would have woken it
// within a frame interval. For input that goes through the X server, the
// tests wait for this once the sender (xdotool) has ended: it ends only
// after a round trip, when the server has passed the input on. Header-only,
// so that the benchmarks can use it too.
#pragma once
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/wait.h"

namespace test {

namespace idle_detail {

inline bool is_wait_call(long nr) {
  switch (nr) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait: return true;
    default: return false;
  }
}

// The thread's context switches so far, and whether it sleeps in a wait
// call now; switches -1 when the thread cannot be read.
struct Look {
  bool waiting = false;
  long long switches = -1;
};

inline Look look(pid_t pid, pid_t tid) {
  Look l;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
  std::ifstream status(dir + "/status");
  std::string line;
  long long sum = 0;
  int found = 0;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      sum += std::atoll(line.c_str() + line.find(':') + 1);
      ++found;
    }
  if (found != 2) return l;
  l.switches = sum;
  // "running", or the number of the call it sleeps in and its arguments.
  std::ifstream sc(dir + "/syscall");
  std::string first;
  if (sc >> first && !first.empty() && first[0] >= '0' && first[0] <= '9')
    l.waiting = is_wait_call(std::atol(first.c_str()));
  return l;
}

}  // namespace idle_detail

// The longest a program that shows a screen sleeps before a frame it owes
// (a frame interval) is well under this.
constexpr int IDLE_LOOK_MS = 40;

// True when thread tid of process pid sleeps in a wait call at two looks
// IDLE_LOOK_MS apart and did not wake between them.
inline bool sleeps_idle(pid_t pid, pid_t tid) {
  const idle_detail::Look a = idle_detail::look(pid, tid);
  if (a.switches < 0 || !a.waiting) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_LOOK_MS));
  const idle_detail::Look b = idle_detail::look(pid, tid);
  return b.waiting && b.switches == a.switches;
}

// Waits up to ms for sleeps_idle; returns whether it came.
inline bool wait_idle(pid_t pid, pid_t tid, int ms = 15000) {
  return wait_until([&] { return sleeps_idle(pid, tid); }, ms, 5);
}

// The same for this process's main thread, where the tests run the editor
// while another thread gives it input.
inline bool wait_main_thread_idle(int ms = 15000) { return wait_idle(getpid(), getpid(), ms); }

}  // namespace test
