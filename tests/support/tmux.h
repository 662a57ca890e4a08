// A detached tmux pane on a tmux server of the caller's own, for tests and
// benchmarks that run the editor in a real terminal: driven with send-keys,
// read back with capture-pane. Needs no GoogleTest, so benchmarks use it too.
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
  // named after `name` and this process, so parallel runs never meet.
  TmuxPane(const std::string& name, int cols, int rows, const std::string& dir, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Runs tmux on this server with the given arguments; returns its output.
  std::string tmux(const std::string& args, int* status = nullptr);
  // What the pane shows, one line per row.
  std::string capture();
  // A tmux format (e.g. "#{pane_pid}") expanded for the pane.
  std::string format(const std::string& f);
  // Bytes as the terminal's input, exactly as given.
  void send_bytes(const std::string& bytes);
  // Bytes waiting in the pane terminal's input queue, not yet read by the
  // program in it; -1 when that cannot be seen.
  int input_queued();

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

 private:
  std::string socket_;
  int tty_fd_ = -1;  // the pane's terminal, opened to look at its input queue
};

// Row row (0-based) of a capture, as its bytes; "" past its end.
std::string capture_row(const std::string& capture, int row);

}  // namespace test
