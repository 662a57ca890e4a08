// A private X server (Xvfb) for tests and benchmarks of the window, and
// xdotool to give it real input. Header-only so that the benchmarks can
// use it too.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/wait.h"

namespace xtest {

inline bool have_program(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class Xvfb {
 public:
  // Starts Xvfb on a free display (it picks one and reports it through a
  // pipe) and points DISPLAY at it. On failure says why.
  bool start(std::string& why) {
    if (!have_program("Xvfb") || !have_program("xdotool")) {
      why = "Xvfb or xdotool is not installed";
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      why = "pipe failed";
      return false;
    }
    std::fflush(nullptr);  // the child must not write our buffered output again
    pid_ = fork();
    if (pid_ < 0) {
      why = "fork failed";
      return false;
    }
    if (pid_ == 0) {
      close(fds[0]);
      // A run that ended on SIGTERM leaves it held off in this process; the
      // server must still end on the SIGTERM that stop() sends.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string num;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      num.push_back(c);
    }
    close(fds[0]);
    if (num.empty()) {
      why = "Xvfb did not start";
      stop();
      return false;
    }
    display_ = ":" + num;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  ~Xvfb() { stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs an xdotool command line (arguments after "xdotool"); returns its output.
inline std::string xdotool(const std::string& args) {
  std::string cmd = "xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The id of the first mapped window whose name contains name, waiting up
// to 20 s (a loaded machine running the sanitised build can be slow to map
// it). Mapped, so that it can take the focus.
inline std::string find_window(const std::string& name) {
  std::string id;
  test::wait_until([&] { return !(id = xdotool("search --onlyvisible --name '" + name + "'")).empty(); }, 20000, 50);
  return id.substr(0, id.find('\n'));
}

// The size in pixels of a cell of a terminal window of cols x rows cells
// (the window's size over its cells, a thin border included); 0 when the
// window's geometry cannot be read.
inline void cell_size(const std::string& wid, int cols, int rows, double& cw, double& ch) {
  const std::string geom = xdotool("getwindowgeometry --shell " + wid);
  auto value = [&](const std::string& key) {
    const std::size_t at = geom.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(geom.substr(at + key.size() + 1));
  };
  cw = value("WIDTH") / static_cast<double>(cols);
  ch = value("HEIGHT") / static_cast<double>(rows);
}

}  // namespace xtest
