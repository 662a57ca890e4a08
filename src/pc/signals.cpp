#include "pc/signals.h"

#include <signal.h>

#include <cerrno>

#include "pc/end_request.h"
#include "pc/wakeup.h"

namespace pc {
namespace {

// Signals whose default action ends the process (besides SIGKILL, which no
// handler sees; the real-time ones are added at install).
const int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
                              SIGSTKFLT,
#endif
                              SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                              SIGPWR,
#endif
                              SIGSYS};

// Raised by the processor for the instruction that faulted: returning from
// the handler runs it again, and the fault then meets the old action.
bool is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

const int kEndPair[] = {SIGTERM, SIGHUP};
bool is_end_signal(int sig) { return sig == SIGTERM || sig == SIGHUP; }

constexpr int kMaxSignal = 65;
struct sigaction g_old[kMaxSignal];  // before install
bool g_owned[kMaxSignal];            // our handler is installed
int g_installs = 0;
struct sigaction g_old_winch;
bool g_winch_owned = false;
struct sigaction g_child_old_int, g_child_old_quit;
int g_children = 0;

void (*volatile g_give_back)() = nullptr;
void (*volatile g_on_resize)(int) = nullptr;

void give_back_terminal() {
  void (*f)() = g_give_back;
  if (f) f();
}

void on_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (is_end_signal(sig) && end_hook_set()) {
    if (end_requested() == 0) {
      request_end(sig);
      wake_up();  // a wait that began just before the signal returns
    }
    errno = saved_errno;
    return;
  }
  give_back_terminal();
  // The old action from now on; a signal sent by a process is raised again
  // (blocked while this runs, it comes when the handler returns).
  ::sigaction(sig, &g_old[sig], nullptr);
  if (!is_fault(sig) || !info || info->si_code <= 0) ::raise(sig);
  errno = saved_errno;
}

void on_winch(int sig) {
  void (*f)(int) = g_on_resize;
  if (f) f(sig);
}

void own(int sig) {
  if (sig <= 0 || sig >= kMaxSignal || g_owned[sig]) return;
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return;
  if (!is_end_signal(sig)) {
    if (old.sa_handler == SIG_IGN) return;  // it ends nothing
    // Someone else's handler (a profiler's SIGPROF) may let the program go
    // on, so the terminal must stay; after a fault or an abort (a
    // sanitizer's report) the process ends all the same.
    const bool own_handler = (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL;
    if (own_handler && !is_fault(sig) && sig != SIGABRT) return;
  }
  struct sigaction sa {};
  sa.sa_sigaction = on_signal;
  sigemptyset(&sa.sa_mask);
  // The end signals wait for each other's handler; no SA_RESTART: a
  // blocking wait returns, and the query sees the request.
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGHUP);
  sa.sa_flags = SA_SIGINFO;
  g_old[sig] = old;
  if (::sigaction(sig, &sa, nullptr) == 0) g_owned[sig] = true;
}

sigset_t end_set() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGHUP);
  return s;
}

}  // namespace

void install_signal_handlers() {
  if (g_installs++ > 0) return;
  // A fresh run: end signals held off by an earlier one are dropped
  // (ignoring a signal discards it while pending) and let through again.
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigset_t pending;
  sigpending(&pending);
  for (const int sig : kEndPair)
    if (sigismember(&pending, sig)) {
      struct sigaction was {};
      ::sigaction(sig, &ign, &was);
      ::sigaction(sig, &was, nullptr);
    }
  const sigset_t ends = end_set();
  sigprocmask(SIG_UNBLOCK, &ends, nullptr);
  for (int sig : kEndingSignals) own(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) own(sig);
}

// End signals held off stay blocked: the run ended on one, and the process
// ends with its status, whatever comes later.
void uninstall_signal_handlers() {
  if (g_installs == 0 || --g_installs > 0) return;
  for (int sig = 1; sig < kMaxSignal; ++sig)
    if (g_owned[sig]) {
      ::sigaction(sig, &g_old[sig], nullptr);
      g_owned[sig] = false;
    }
}

void set_terminal_give_back(void (*give_back)()) { g_give_back = give_back; }

void set_resize_handler(void (*on_resize)(int)) {
  g_on_resize = on_resize;
  if (on_resize && !g_winch_owned) {
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a resize wakes a wait
    if (::sigaction(SIGWINCH, &sa, &g_old_winch) == 0) g_winch_owned = true;
  } else if (!on_resize && g_winch_owned) {
    ::sigaction(SIGWINCH, &g_old_winch, nullptr);
    g_winch_owned = false;
  }
}

void hold_end_signals() {
  const sigset_t ends = end_set();
  sigprocmask(SIG_BLOCK, &ends, nullptr);
}

void begin_child() {
  if (g_children++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &g_child_old_int);
  ::sigaction(SIGQUIT, &ignore, &g_child_old_quit);
}

void end_child() {
  if (g_children == 0 || --g_children > 0) return;
  ::sigaction(SIGINT, &g_child_old_int, nullptr);
  ::sigaction(SIGQUIT, &g_child_old_quit, nullptr);
}

void signals_in_child() {
  g_give_back = nullptr;
  for (int sig = 1; sig < kMaxSignal; ++sig)
    if (g_owned[sig]) ::sigaction(sig, &g_old[sig], nullptr);
  if (g_winch_owned) ::sigaction(SIGWINCH, &g_old_winch, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGQUIT, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace pc
