#include "support/editor_pane.h"

#include <cstdlib>
#include <fstream>

#include "support/proc.h"
#include "support/run.h"
#include "support/wait.h"

namespace test {

EditorPane::EditorPane(const std::string& name, int cols, int rows, const std::string& args,
                       const std::string& dir, const std::string& before, const std::string& after)
    : TmuxPane(name, cols, rows, dir.empty() ? temp_dir() : dir,
               before + (before.empty() ? "" : " ") + shell_quote(ZEB_BINARY) + " --console=terminal" +
                   (args.empty() ? "" : " " + args) + after + "; echo ended; sleep 60") {}

// env -i drops the pane's mark with the rest; it is put back, so that the
// pane's end still finds what bash started.
EditorPane::EditorPane(const std::string& name, int cols, int rows, const AtBash& bash)
    : TmuxPane(name, cols, rows, bash.dir,
               "env -i " + mark_of(name) + " PATH=/usr/bin:/bin TERM=tmux-256color PS1=" +
                   std::string(kPrompt) + " HOME=" + shell_quote(bash.dir) + " /bin/bash --norc --noprofile -i") {}

bool EditorPane::type_command(const std::string& args) {
  if (wait_for_text(kPrompt).find(kPrompt) == std::string::npos) return false;
  type(std::string(ZEB_BINARY) + " --console=terminal" + (args.empty() ? "" : " " + args), true);
  return true;
}

bool EditorPane::started(const std::string& text) {
  return wait_for_text(text).find(text) != std::string::npos;
}

int EditorPane::pid() {
  const auto editors = children_of(std::atoi(format("#{pane_pid}").c_str()), "zeb");
  return editors.empty() ? -1 : editors.front();
}

long long EditorPane::bytes_read() {
  if (pid_ <= 0) pid_ = pid();
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

void EditorPane::send_bytes(const std::string& bytes) {
  if (read_before_ < 0) read_before_ = bytes_read();
  sent_ += static_cast<long long>(bytes.size());
  TmuxPane::send_bytes(bytes);
}

// What the editor has read went up by the bytes sent, and the terminal
// holds none of them any more: they were read (tmux may write them a moment
// after send-keys returns, so an empty queue alone does not say so). The
// editor reads nothing else while it waits for input.
bool EditorPane::wait_read(int ms) {
  const long long want = read_before_ + sent_;
  return wait_until([&] { return bytes_read() >= want && input_queued() == 0; }, ms, 5);
}

std::string EditorPane::report(int code, int col, int row, bool release) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
         (release ? "m" : "M");
}

}  // namespace test
