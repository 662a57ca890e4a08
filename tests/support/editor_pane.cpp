#include "support/editor_pane.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/run.h"
#include "support/wait.h"

namespace test {

EditorPane::EditorPane(const std::string& name, int cols, int rows, const std::string& args,
                       const std::string& dir, const std::string& before, const std::string& after)
    : TmuxPane(name, cols, rows, dir.empty() ? temp_dir() : dir,
               before + (before.empty() ? "" : " ") + shell_quote(ZEB_BINARY) + " --console=terminal" +
                   (args.empty() ? "" : " " + args) + after + "; echo ended; sleep 60") {}

bool EditorPane::started(const std::string& text) {
  return wait_for_text(text).find(text) != std::string::npos;
}

int EditorPane::pid() {
  const int shell = std::atoi(format("#{pane_pid}").c_str());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and the read: read with stdio,
    // which reports that as a short read instead of throwing.
    std::string stat;
    if (std::FILE* f = std::fopen((entry.path() / "stat").c_str(), "r")) {
      char buf[512];
      const std::size_t n = std::fread(buf, 1, sizeof buf, f);
      stat.assign(buf, n);
      std::fclose(f);
    }
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == shell &&
        stat.find("(zeb)") != std::string::npos)
      return std::atoi(name.c_str());
  }
  return -1;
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
