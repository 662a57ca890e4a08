// The File menu's commands, driven through scripted runs: New, Load, Save,
// Save As, the ASCII and binary formats, Shell to DOS and Exit.
#include "files/file_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "platform/mouse.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::click;
using uitest::key;
using uitest::Snap;

namespace {

// File menu items by row.
constexpr int SHELL = 8, EXIT = 10;

std::string file_item(int row) { return choose(6, 10, row); }

// Sets an environment variable for the scope.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Env() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::string slurp(const std::string& path) {
  auto b = test::read_file(path);
  return std::string(b.begin(), b.end());
}

// A front end like the window: it shows the screen itself and leaves the
// terminal alone.
class WindowLike : public pc::FrontEnd {
 public:
  void pump(const pc::Machine&) override {}
  void idle(const pc::Machine&, std::int64_t) override {}
};

// A window-like front end that writes screen row 0 to a file when the shell
// takes over: what the window shows while the shell runs.
class ShowsAtSuspend : public WindowLike {
 public:
  explicit ShowsAtSuspend(std::string path) : path_(std::move(path)) {}
  void suspend(const pc::Machine&) override { test::write_file(path_, test::screen_text(0, 0, 52)); }

 private:
  std::string path_;
};

// Where the editor was started: no terminal, a terminal it has in the
// foreground, or one where it runs in the background (started with &).
enum class Started { Detached, Foreground, Background };

// Runs shell_command in a child process of its own session, its standard
// input and output on /dev/null or on a pseudo-terminal that is the
// session's controlling terminal.
void shell_in_child(Started how) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int master = -1, target = -1;
    if (how == Started::Detached) {
      target = open("/dev/null", O_RDWR);
    } else if (openpty(&master, &target, nullptr, nullptr, nullptr) != 0 || ioctl(target, TIOCSCTTY, 0) != 0) {
      _exit(3);
    }
    dup2(target, 0);
    dup2(target, 1);
    if (how == Started::Background) {
      const pid_t job = fork();
      if (job > 0) {
        int st = 0;
        waitpid(job, &st, 0);
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 4);
      }
      setpgid(0, 0);  // a process group that is not the terminal's
    }
    shell_command();
    std::fflush(stdout);
    _exit(0);
  }
  int st = 0;
  ASSERT_GT(pid, 0);
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace

TEST(ExitCommand, AsksAndNoKeepsRunning) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + file_item(EXIT) + at(60, 20) + uitest::snap(d + "/q") + key("n") +
                       "poll 40\n"),
            test::Ended::script);
  EXPECT_EQ(editor.quit_requested, 0);
  Snap q(d + "/q");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q.text(1, 11, 43), " Are you sure you wish to quit ZEB? [YES]/N");
  ASSERT_EQ(test::play("poll 20\n" + file_item(EXIT) + key("y") + "poll 40\n"), test::Ended::quit);
  EXPECT_EQ(editor.quit_requested, 1);
}

// The shell runs with the shelling message printed first, its input from
// /dev/null in a scripted run, and the editor comes back repainted.
TEST(ShellCommand, RunsShellAndRepaints) {
  uitest::WorkDir w;
  const std::string mark = w / "mark", input = w / "input";
  test::write_file(w / "shell.sh", "#!/bin/sh\nif read line; then echo \"$line\" > '" + input +
                                        "'; fi\necho ran > '" + mark + "'\n");
  chmod((w / "shell.sh").c_str(), 0755);
  Env env("SHELL", (w / "shell.sh").c_str());
  ::testing::internal::CaptureStdout();
  // Scroll first, so that surviving state is visible.
  const test::Ended rc = test::play("poll 20\n" + at(79, 12) + "buttons 1\npoll 40\nbuttons 0\npoll 40\n" +
                            file_item(SHELL) + at(40, 20) + "poll 40\n");
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, test::Ended::script);
  EXPECT_NE(out.find("Shelling to DOS... type EXIT to return to ZEB 4.0...\n\n"), std::string::npos) << out;
  EXPECT_EQ(slurp(mark), "ran\n");
  EXPECT_FALSE(std::filesystem::exists(input));  // nothing to read
  EXPECT_GT(canvas.view_top, 0);
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_EQ(pc::machine.video_mode, 3);
  EXPECT_EQ(test::screen_text(1, 0, 3), "[\xFE]");
  EXPECT_EQ(test::screen_attr(79, 5), 0x5F);
}

// Under the window the cleared screen says where the shell went, as the
// screen did where the line was printed on it.
TEST(ShellCommand, WindowShowsTheShellLine) {
  uitest::WorkDir w;
  test::write_file(w / "shell.sh", "#!/bin/sh\nexit 0\n");
  chmod((w / "shell.sh").c_str(), 0755);
  Env env("SHELL", (w / "shell.sh").c_str());
  core::reset_all_state();
  ShowsAtSuspend fe(w / "row0");
  pc::FrontEnd* old = pc::front_end();
  pc::set_front_end(&fe);
  shell_in_child(Started::Foreground);
  pc::set_front_end(old);
  EXPECT_EQ(slurp(w / "row0"), "Shelling to DOS... type EXIT to return to ZEB 4.0...");
}

// A shell that cannot be started: the editor carries on, repainted.
TEST(ShellCommand, MissingShellReturns) {
  uitest::WorkDir w;
  Env env("SHELL", (w / "no-such-shell").c_str());
  ::testing::internal::CaptureStdout();
  const test::Ended rc = test::play("poll 20\n" + file_item(SHELL) + at(40, 20) + "poll 40\n" + file_item(EXIT) +
                            key("n") + "poll 20\n");
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, test::Ended::script);
  EXPECT_EQ(editor.quit_requested, 0);
  EXPECT_EQ(test::screen_text(1, 0, 3), "[\xFE]");
  EXPECT_EQ(pointer.pointer_shown, 1);
}

// Under the window the shell runs on the terminal the editor was started
// from; without one, or when the editor runs in the terminal's background
// (where the shell would be stopped and the editor wait for ever), it
// returns at once.
TEST(ShellCommand, WindowRunsShellOnStartingTerminal) {
  for (Started how : {Started::Foreground, Started::Detached, Started::Background}) {
    SCOPED_TRACE(static_cast<int>(how));
    uitest::WorkDir w;
    const std::string mark = w / "mark";
    test::write_file(w / "shell.sh", "#!/bin/sh\necho ran > '" + mark + "'\n");
    chmod((w / "shell.sh").c_str(), 0755);
    Env env("SHELL", (w / "shell.sh").c_str());
    core::reset_all_state();
    WindowLike fe;
    pc::FrontEnd* old = pc::front_end();
    pc::set_front_end(&fe);
    shell_in_child(how);
    pc::set_front_end(old);
    EXPECT_EQ(std::filesystem::exists(mark), how == Started::Foreground);
  }
}
