// Script pieces for driving the menus and dialogs by screen cell, and a
// working directory of a test's own.
#pragma once
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "support/current_dir.h"
#include "support/run.h"

namespace uitest {

// The pointer onto the middle of a cell.
inline std::string at(int col, int row) {
  return "to " + std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8) + "\npoll 30\n";
}

inline std::string press(int col, int row, int buttons = 1) {
  return at(col, row) + "buttons " + std::to_string(buttons) + "\npoll 40\n";
}

inline std::string release() { return "buttons 0\npoll 40\n"; }

inline std::string click(int col, int row, int buttons = 1) {
  return press(col, row, buttons) + release();
}

// Press on a menu title (its first character), drag to (col, row), release.
inline std::string choose(int title_col, int col, int row) {
  return press(title_col, 0) + at(col, row) + release();
}

inline std::string key(const std::string& k) { return "key " + k + "\npoll 30\n"; }

inline std::string snap(const std::string& path) { return "snap " + path + "\npoll 2\n"; }

// Cell access in a 4000-byte text snap.
struct Snap {
  std::vector<std::uint8_t> b;
  explicit Snap(const std::string& path) : b(test::read_file(path)) {}
  bool ok() const { return b.size() == 4000; }
  std::uint8_t ch(int col, int row) const { return b[row * 160 + col * 2]; }
  std::uint8_t attr(int col, int row) const { return b[row * 160 + col * 2 + 1]; }
  std::string text(int col, int row, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(ch(col + i, row)));
    return s;
  }
};

// A fresh directory beside the test's temp_dir (which every play empties),
// made the current directory for the test; the old one comes back after.
class WorkDir {
 public:
  WorkDir() : path_(fresh()), current_(path_) {}
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  static std::string fresh() {
    std::string path = test::temp_dir() + ".work";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }
  std::string path_;
  test::CurrentDir current_;
};

inline std::string cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

}  // namespace uitest
