// The editor in a tmux pane of its own (pc/term's front end in a real
// terminal), for the tests that drive it as a user would: mouse reports
// and keys in, the pane's screen, title and modes out. The pane's shell
// says "ended" when the editor ends and stays, so the modes it left can be
// read.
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

 private:
  long long bytes_read();  // by the editor's process so far; -1 unknown
  int pid_ = -1;
  long long read_before_ = -1;  // bytes_read() at the first send_bytes
  long long sent_ = 0;          // by send_bytes since
};

}  // namespace test
