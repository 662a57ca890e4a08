// A tmux pane on a tmux server of the caller's own, for tests and
// benchmarks that run the editor in a real terminal: driven with send-keys,
// read back with capture-pane. Needs no GoogleTest, so benchmarks use it too.
//
// Everything the server runs carries a mark in its environment; when the
// pane object goes (a test's end, also a failed assertion's), the server
// is killed and so is whatever it started that is still there after a
// while, even a program that left the server's process tree (a detached
// screen session) or one that is stopped.
#pragma once
#include <string>

#include "support/shell.h"
#include "support/wait.h"

namespace test {

// Whether the tmux command is there.
bool have_tmux();

class TmuxPane {
 public:
  // Starts `command` (a shell command line) in session "t", a detached pane
  // of cols x rows whose working directory is dir. The server's socket is
  // named after `name` and this process, so parallel runs never meet. A
  // command that clears its environment (env -i) keeps mark_of(name) in it.
  TmuxPane(const std::string& name, int cols, int rows, const std::string& dir, const std::string& command);
  // A server that a terminal starts itself (tmux inside xterm), with the
  // command line new_session_command gives; nothing runs until it does.
  explicit TmuxPane(const std::string& name);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The shell command line that starts this server with session "t" running
  // command in the terminal it runs in, tmux reading config (a file).
  std::string new_session_command(const std::string& config, const std::string& command) const;

  // Runs tmux on this server with the given arguments; returns its output.
  std::string tmux(const std::string& args, int* status = nullptr);
  // What the pane shows, one line per row.
  std::string capture();
  // What the pane shows with its colours as SGR sequences, as tmux holds
  // them: row `row` (0-based), or every row for -1.
  std::string capture_colours(int row = -1);
  // A tmux format (e.g. "#{pane_pid}") expanded for the pane.
  std::string format(const std::string& f);
  // Bytes as the terminal's input, exactly as given.
  void send_bytes(const std::string& bytes);
  // Text typed as keys (send-keys -l), then Enter when `enter`.
  void type(const std::string& text, bool enter = false);
  // Bytes waiting in the pane terminal's input queue, not yet read by the
  // program in it; -1 when that cannot be seen.
  int input_queued();
  // The server's newest paste buffer (what OSC 52 gave it); false if none.
  bool newest_buffer(std::string& text);

  // Waits (up to ms) until pred(capture) holds; returns the last capture.
  template <typename Pred>
  std::string wait_for(Pred pred, int ms = 15000) {
    std::string last;
    wait_until([&] { return pred(last = capture()); }, ms, 50);
    return last;
  }
  // Waits (up to ms) until the tmux format f expands to want; returns the
  // last expansion.
  std::string wait_for_format(const std::string& f, const std::string& want, int ms = 15000) {
    std::string last;
    wait_until([&] { return (last = format(f)) == want; }, ms, 50);
    return last;
  }
  // Waits until the pane shows text; returns the last capture.
  std::string wait_for_text(const std::string& text, int ms = 15000) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, ms);
  }
  // Waits until row `row` shows text; returns whether it did.
  bool wait_for_row(int row, const std::string& text, int ms = 15000);

 protected:
  // The mark ("NAME=value") of the server a pane of this name starts.
  static std::string mark_of(const std::string& name);

 private:
  std::string socket_;
  std::string mark_;  // NAME=value in the environment of all the server runs
  int tty_fd_ = -1;   // the pane's terminal, opened to look at its input queue
};

// Row row (0-based) of a capture, as its bytes; "" past its end.
std::string capture_row(const std::string& capture, int row);

}  // namespace test
