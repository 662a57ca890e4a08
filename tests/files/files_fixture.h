// A fresh editor state without a front end, for driving the file formats
// directly: the Canvas as clear_canvas(0x0F) leaves it, and a temp folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/machine.h"
#include "support/run.h"

namespace test {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    dir = temp_dir();
  }

  static void cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    canvas_cell(col, row)[0] = ch;
    canvas_cell(col, row)[1] = attr;
  }
  static void text(int col, int row, const std::string& s, std::uint8_t attr) {
    for (char c : s) cell(col++, row, static_cast<std::uint8_t>(c), attr);
  }
  static std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }
  static std::uint8_t attr_at(int col, int row) { return canvas_cell(col, row)[1]; }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  static std::string bytes(const std::string& file) {
    std::vector<std::uint8_t> v = read_file(file);
    return std::string(v.begin(), v.end());
  }
  // The file's bytes with ESC shown as "~", so that failures read well.
  static std::string shown(std::string s) {
    for (char& c : s)
      if (c == '\x1b') c = '~';
    return s;
  }

  std::string dir;
};

}  // namespace test
