/*
 * Starts the built program as a child process, plainly or on a pseudo-terminal, and ties its life
 * to a Child that can be moved but not copied. Child::wait is where its process is reaped: it
 * stores the decoded status, and later calls return that without asking the kernel. The running
 * check, the destructor and move assignment all go through it. For scripted runs, a file written
 * by the program tells the test that a known point is reached.
 */
#include "support/child.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "support/wait.h"

namespace test {

Child::~Child() { end(); }

void Child::end() {
  // After reaping, the kernel may give the pid to another process, which a kill would then hit. A
  // pid of 0 or -1 would signal a whole group of processes.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

// The source is left with pid -1, so its destructor does nothing and one object owns the process.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_), reaped_(other.reaped_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The child held so far must end first, or its pid would be lost and nothing would reap it.
    end();
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
    reaped_ = other.reaped_;
  }
  return *this;
}

// Decoded statuses are 0 to 255 or above 1000, so -1 can only mean that it was not reaped.
bool Child::running() { return pid_ > 0 && !reaped_ && wait(0) == -1; }

int Child::wait(int ms) {
  if (pid_ <= 0 || reaped_) return status_;
  auto reap = [&](int flags) {
    int st = 0;
    // With WNOHANG, waitpid gives 0 while the child runs, which counts as not reaped.
    if (::waitpid(pid_, &st, flags) != pid_) return false;
    reaped_ = true;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 1009.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
    return true;
  };
  if (ms < 0) reap(0);
  else wait_until([&] { return reap(WNOHANG); }, ms, 2);
  return status_;
}

long gone_pid() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffered output copied from the test.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<long>(pid);
}

Child start_zeb(const std::vector<std::string>& args, const std::string& dir, const std::string& err_path,
                const std::map<std::string, std::string>& env) {
  std::fflush(nullptr);  // the child must not write the test's buffered output again
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      if (value == "-") ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(120);
    if (!err_path.empty()) {
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
    }
    std::vector<std::string> a = {ZEB_BINARY};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of a, which must not change before execv.
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execv(ZEB_BINARY, argv.data());
    ::_exit(121);
  }
  return Child(pid);
}

bool start_zeb_on_pty(PtyEditor& out, const std::string& dir, int cols, int rows, const std::string& term,
                      const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::openpty(&out.master, &out.slave, nullptr, nullptr, &ws) != 0) return false;
  std::fflush(nullptr);  // the child must not write the test's buffered output again
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::dup2(out.slave, 0);
    ::dup2(out.slave, 1);
    ::close(out.master);
    ::close(out.slave);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("TERM", term.c_str(), 1);
    ::unsetenv("DISPLAY");
    for (const auto& [name, value] : env) {
      if (value == "-") ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    }
    // A signal mask outlives both fork and exec, so signals blocked in the test would stay blocked
    // in the editor.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl(ZEB_BINARY, ZEB_BINARY, "--console=terminal", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  out.zeb = Child(pid);
  return pid > 0;
}

std::string ready_script(const std::string& lines, const std::string& ready_path) {
  return "poll 30\n" + lines + "poll 300\nsnap " + ready_path + "\npoll 1000000000\n";
}

bool wait_ready(Child& child, const std::string& ready_path) {
  bool ready = false;
  // The file is looked for first, so a child that wrote it and then ended still counts as ready.
  wait_until([&] { return (ready = std::filesystem::exists(ready_path)) || !child.running(); }, 30000, 2);
  return ready;
}

}  // namespace test
