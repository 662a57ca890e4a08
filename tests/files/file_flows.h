// Script pieces for driving the File menu, the Save As prompt and the file
// picker through the headless front end.
#pragma once
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"
#include "ui/ui_script.h"

namespace flows {

// File menu items by row.
constexpr int NEW = 1, LOAD = 2, SAVE = 3, SAVE_AS = 4, SAVE_ASCII = 5, SAVE_BINARY = 6, LOAD_BINARY = 7;

inline std::string file_item(int row) { return "poll 10\n" + uitest::choose(6, 10, row); }

// A name typed into the Save As prompt.
inline std::string typed(const std::string& name) {
  return "type " + name + "\npoll 200\n" + uitest::key("Enter");
}

// Where the picker shows `name` in the current directory: "." and "..",
// the other visible directories, then the visible files of name's own
// extension (the type Load or Load from Binary lists), each in name order;
// the press on its cell.
inline std::string pick(const std::string& name) {
  const auto lower_ext = [](const std::string& n) {
    std::string e = std::filesystem::path(n).extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
  };
  std::vector<std::string> dirs, files;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string n = e.path().filename().string();
    if (n[0] == '.') continue;
    if (e.is_directory()) dirs.push_back(n);
    else if (lower_ext(n) == lower_ext(name)) files.push_back(n);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  std::vector<std::string> names = {".", ".."};
  names.insert(names.end(), dirs.begin(), dirs.end());
  names.insert(names.end(), files.begin(), files.end());
  const int i = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()) % 80;
  return uitest::click(3 + 15 * (i % 5) + 1, 4 + i / 5);
}

// The message box's row as the screen shows it where msg would stand.
inline std::string message_shown(const std::string& msg) {
  return test::screen_text(40 - static_cast<int>(msg.size()) / 2, 12, static_cast<int>(msg.size()));
}

}  // namespace flows
