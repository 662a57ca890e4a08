#include "pc/signals.h"

#include <signal.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "pc/end_request.h"
#include "pc/wakeup.h"

namespace pc {
namespace {

// Signals whose default action ends the process (besides SIGKILL, which no
// handler sees). The real-time ones are left alone: nothing sends them to an
// editor, and taking each number cost a system call at every start.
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

// The ways a user or the system asks the program to end: each saves the
// picture first. SIGINT and SIGQUIT are the keyboard's (from the terminal
// that started a window, or from kill).
const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
bool is_end_signal(int sig) { return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT; }
// The keyboard's two stay ignored where the shell had them ignored (a job
// started in the background without job control).
bool is_keyboard_signal(int sig) { return sig == SIGINT || sig == SIGQUIT; }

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

const int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
struct sigaction g_old_stop[std::size(kStopSignals)];
bool g_stop_owned = false;
void (*volatile g_before_stop)() = nullptr;
void (*volatile g_after_continue)() = nullptr;

// The terminal is given back, then the signal's own action (the stop) is
// taken; the code after it runs once the process continues. All three stop
// signals are blocked meanwhile: giving the terminal back from the
// background would raise SIGTTOU again.
void on_stop(int sig) {
  const int saved_errno = errno;
  if (void (*f)() = g_before_stop) f();
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::raise(sig);                             // pending while blocked here
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops
  sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(sig, &mine, nullptr);
  if (void (*f)() = g_after_continue) f();
  errno = saved_errno;
}

void on_winch(int sig) {
  void (*f)(int) = g_on_resize;
  if (f) f(sig);
}

// Takes sig with one call, and gives it back at once where it was not ours to
// take (the old action is known only from that call).
void own(int sig) {
  if (sig <= 0 || sig >= kMaxSignal || g_owned[sig]) return;
  struct sigaction sa {};
  sa.sa_sigaction = on_signal;
  sigemptyset(&sa.sa_mask);
  // The end signals wait for each other's handler; no SA_RESTART: a
  // blocking wait returns, and the query sees the request.
  for (const int end : kEndSignals) sigaddset(&sa.sa_mask, end);
  sa.sa_flags = SA_SIGINFO;
  struct sigaction old {};
  if (::sigaction(sig, &sa, &old) != 0) return;
  bool keep = true;
  if (old.sa_handler == SIG_IGN) {
    keep = (is_end_signal(sig) && !is_keyboard_signal(sig));  // it ends nothing
  } else if (!is_end_signal(sig)) {
    // Someone else's handler (a profiler's SIGPROF) may let the program go
    // on, so the terminal must stay; after a fault or an abort (a
    // sanitizer's report) the process ends all the same.
    const bool own_handler = (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL;
    keep = !own_handler || is_fault(sig) || sig == SIGABRT;
  }
  if (!keep) {
    ::sigaction(sig, &old, nullptr);
    return;
  }
  g_old[sig] = old;
  g_owned[sig] = true;
}

void own_ending_signals() {
  for (const int sig : kEndingSignals) own(sig);
}

sigset_t end_set() {
  sigset_t s;
  sigemptyset(&s);
  for (const int sig : kEndSignals) sigaddset(&s, sig);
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
  for (const int sig : kEndSignals)
    if (sigismember(&pending, sig)) {
      struct sigaction was {};
      ::sigaction(sig, &ign, &was);
      ::sigaction(sig, &was, nullptr);
    }
  const sigset_t ends = end_set();
  sigprocmask(SIG_UNBLOCK, &ends, nullptr);
  for (const int sig : kEndSignals) own(sig);
  if (g_give_back) own_ending_signals();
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

// The others only matter while there is a terminal to give back.
void set_terminal_give_back(void (*give_back)()) {
  g_give_back = give_back;
  if (give_back && g_installs > 0) own_ending_signals();
  if (!give_back) {
    for (const int sig : kEndingSignals)
      if (g_owned[sig] && !is_end_signal(sig)) {
        ::sigaction(sig, &g_old[sig], nullptr);
        g_owned[sig] = false;
      }
  }
}

void set_stop_handlers(void (*before_stop)(), void (*after_continue)()) {
  g_before_stop = before_stop;
  g_after_continue = after_continue;
  const bool want = before_stop != nullptr;
  if (want == g_stop_owned) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    const int sig = kStopSignals[i];
    if (!want) {
      ::sigaction(sig, &g_old_stop[i], nullptr);
      continue;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    for (const int stop : kStopSignals) sigaddset(&sa.sa_mask, stop);
    sa.sa_flags = 0;
    ::sigaction(sig, &sa, &g_old_stop[i]);
    // Ignored (a shell without job control): it stops nothing, and stays so.
    if (g_old_stop[i].sa_handler == SIG_IGN) ::sigaction(sig, &g_old_stop[i], nullptr);
  }
  g_stop_owned = want;
}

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
  if (g_stop_owned)
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
      ::sigaction(kStopSignals[i], &g_old_stop[i], nullptr);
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
