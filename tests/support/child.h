// A child process of the test (the editor run to be signalled, a terminal
// on a private X server), which never outlives the test: when the object
// goes, a child still running is killed and reaped, a failed assertion's
// early return included.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test {

class Child {
 public:
  explicit Child(pid_t pid = -1) : pid_(pid) {}
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it still runs; once it has ended it is reaped here.
  bool running();
  // Waits until it ends (up to ms; -1 for ever); its exit status, 1000 +
  // the signal that ended it, or -1 if it still runs.
  int wait(int ms = -1);

 private:
  void end();  // kills and reaps it if it still runs
  pid_t pid_ = -1;
  int status_ = -1;  // decoded as wait returns it, once reaped
  bool reaped_ = false;
};

// A pid that no process has: a child that has ended and been reaped.
long gone_pid();

// The built program run as a child with args (argv[0] is added) in dir
// ("" keeps the test's), standard error to err_path ("" keeps the test's),
// with env changed first (a value of "-" unsets the variable).
Child start_zeb(const std::vector<std::string>& args, const std::string& dir = "", const std::string& err_path = "",
                const std::map<std::string, std::string>& env = {});

// The editor (--console=terminal) in a terminal that the test plays: on a
// new pseudo-terminal of cols x rows, in a session of its own (so no SIGHUP
// reaches it when the terminal goes), in dir with HOME=dir, TERM=term, no
// DISPLAY, env changed besides ("-" unsets), and no signals held off.
// master is the test's end; the test holds slave open too until it closes
// it. False when there is no pseudo-terminal to be had.
struct PtyEditor {
  Child zeb;
  int master = -1, slave = -1;
};
bool start_zeb_on_pty(PtyEditor& out, const std::string& dir, int cols, int rows, const std::string& term,
                      const std::map<std::string, std::string>& env = {});

// A script for zeb --play that does lines, then writes the snap ready_path
// to say so, and polls for ever, so that a test can signal the editor at a
// known point. The snap waits until the lines have been acted on (a typed
// key takes a pass of the main loop), or the signal could come before the
// last of them.
std::string ready_script(const std::string& lines, const std::string& ready_path);

// Waits (up to 30 s) until ready_path exists; false if the child ended
// first or it never came.
bool wait_ready(Child& child, const std::string& ready_path);

}  // namespace test
