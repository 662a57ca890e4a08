// The editor in a tmux pane of its own (pc/term's front end in a real
// terminal), for the tests that drive it as a user would: mouse reports
// and keys in, the pane's screen, title and modes out. The pane's shell
// says "ended" when the editor ends and stays, so the modes it left can be
// read. Or the pane runs an interactive bash, at whose prompt the editor is
// typed, for what needs a user's shell (job control, a terminal closed
// under it). The pane's end ends the editor too (see TmuxPane).
#pragma once
#include <string>

#include "support/tmux.h"

namespace test {

class EditorPane : public TmuxPane {
 public:
  // The editor with these extra arguments (a file to open, ...), started
  // in dir (a fresh temp_dir() when empty) by a shell command line with
  // before ahead of it ("SHELL=...") and after behind it ("; stty -g > f").
  EditorPane(const std::string& name, int cols, int rows, const std::string& args = "",
             const std::string& dir = "", const std::string& before = "", const std::string& after = "");

  // An interactive bash with job control in dir, in a clean environment
  // (HOME is dir, TERM tmux-256color), whose prompt is kPrompt.
  struct AtBash {
    std::string dir;
  };
  static constexpr const char* kPrompt = "ready:";
  EditorPane(const std::string& name, int cols, int rows, const AtBash& bash);
  // Waits for the prompt and types the editor's command line with args
  // ("2>err.txt") at it; false if the prompt never showed.
  bool type_command(const std::string& args = "");

  // Waits until the status line shows text (the picture's name); false if
  // it never does.
  bool started(const std::string& text = "untitled.ans");
  // The editor's process id (the child of the pane's shell); -1 if none.
  int pid();
  // Bytes as the terminal's input (counted, for wait_read).
  void send_bytes(const std::string& bytes);
  // Waits until the editor has read everything send_bytes sent; false if it
  // has not after ms.
  bool wait_read(int ms = 15000);
  // send_bytes, then wait_read: what is sent next comes in a read of its own.
  bool feed(const std::string& bytes) {
    send_bytes(bytes);
    return wait_read();
  }
  // Row r (0-based) of what the pane shows.
  std::string row(int r) { return capture_row(capture(), r); }

  // An SGR mouse report for cell (col, row), 0-based: code 0 left, 1
  // middle, 2 right, 32 + button a drag, 35 a move without buttons, 64 and
  // 65 the wheel.
  static std::string report(int code, int col, int row, bool release = false);
  // The pointer moved to the cell, pressed and released there, each in a
  // read of its own; false if the editor did not read one of them.
  bool click(int col, int row, int button = 0) {
    return feed(report(35, col, row)) && feed(report(button, col, row)) && feed(report(button, col, row, true));
  }

 private:
  long long bytes_read();  // by the editor's process so far; -1 unknown
  int pid_ = -1;
  long long read_before_ = -1;  // bytes_read() at the first send_bytes
  long long sent_ = 0;          // by send_bytes since
};

}  // namespace test
