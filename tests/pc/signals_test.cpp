// The signal owner: which signals it takes, what it leaves, and what a
// signal does under it. Signals that end the process are raised in a child.
#include "pc/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/end_request.h"

namespace {

void foreign_handler(int) {}

void (*handler_of(int sig))(int) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

int g_pipe[2];
void write_mark() {
  const char c = 'g';
  const ssize_t r = ::write(g_pipe[1], &c, 1);
  (void)r;
}

// Runs body in a child; returns its wait status.
template <typename F>
int in_child(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}

TEST(SignalOwner, LeavesIgnoredAndForeignHandlersAndPutsBackWhatItTook) {
  const auto old_usr1 = ::signal(SIGUSR1, SIG_IGN);
  const auto old_usr2 = ::signal(SIGUSR2, foreign_handler);
  const auto old_alrm = ::signal(SIGALRM, SIG_DFL);
  pc::install_signal_handlers();
  // Only the end signals until there is a terminal to give back.
  EXPECT_EQ(handler_of(SIGALRM), SIG_DFL);
  EXPECT_NE(handler_of(SIGTERM), SIG_DFL);
  pc::set_terminal_give_back(write_mark);
  EXPECT_EQ(handler_of(SIGUSR1), SIG_IGN);
  EXPECT_EQ(handler_of(SIGUSR2), foreign_handler);
  EXPECT_NE(handler_of(SIGALRM), SIG_DFL);
  pc::install_signal_handlers();  // nested: the inner uninstall keeps them
  pc::uninstall_signal_handlers();
  EXPECT_NE(handler_of(SIGALRM), SIG_DFL);
  pc::uninstall_signal_handlers();
  EXPECT_EQ(handler_of(SIGALRM), SIG_DFL);
  pc::set_terminal_give_back(nullptr);
  ::signal(SIGUSR1, old_usr1);
  ::signal(SIGUSR2, old_usr2);
  ::signal(SIGALRM, old_alrm);
}

// A signal whose default ends the process gives the terminal back first and
// still ends it, by that signal.
TEST(SignalOwner, EndingSignalGivesTheTerminalBackThenEnds) {
  for (int sig : {SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, SIGTERM}) {
    ASSERT_EQ(pipe(g_pipe), 0);
    const int st = in_child([sig] {
      ::signal(sig, SIG_DFL);
      pc::install_signal_handlers();
      pc::set_terminal_give_back(write_mark);
      ::raise(sig);
      _exit(3);  // not reached
    });
    close(g_pipe[1]);
    char c = 0;
    EXPECT_EQ(read(g_pipe[0], &c, 1), 1) << sig;
    close(g_pipe[0]);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig;
  }
}

// With an end hook, SIGTERM and SIGHUP only request the end; more of them
// change nothing and end nothing.
TEST(SignalOwner, EndSignalsRequestTheEndAndLaterOnesAreHeldOff) {
  const int st = in_child([] {
    pc::clear_end_request();
    pc::set_end_hook([](int) {});
    pc::install_signal_handlers();
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    _exit(pc::end_requested() == SIGHUP ? 7 : 8);
  });
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 7);
}

// While a child has the terminal the keyboard's signals are ignored; in the
// child they are back at their default.
TEST(SignalOwner, ChildHasTheKeyboardSignals) {
  ::signal(SIGALRM, SIG_DFL);
  pc::install_signal_handlers();
  const auto owned = handler_of(SIGINT);
  pc::begin_child();
  EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
  EXPECT_EQ(handler_of(SIGQUIT), SIG_IGN);
  const int st = in_child([] {
    pc::signals_in_child();
    _exit(handler_of(SIGINT) == SIG_DFL && handler_of(SIGQUIT) == SIG_DFL && handler_of(SIGALRM) == SIG_DFL ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  pc::end_child();
  EXPECT_EQ(handler_of(SIGINT), owned);
  pc::uninstall_signal_handlers();
}

}  // namespace
