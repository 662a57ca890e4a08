// A fresh editor state without a front end, for driving the file formats
// directly: the Canvas as clear_canvas(0x0F) leaves it, and a temp folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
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
  // A picture whose file is some 250 kB: every cell changes colour, so that
  // its file takes several buffers to write.
  static void draw_huge_picture() {
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int c = 0; c < 79; ++c)
        cell(c, r, static_cast<std::uint8_t>('a' + (c + r) % 26), static_cast<std::uint8_t>(1 + (c * 7 + r * 3) % 127));
  }
  static std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }
  static std::uint8_t attr_at(int col, int row) { return canvas_cell(col, row)[1]; }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  // The names in the temp folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Loads data as the ANSI file in.ans.
  bool load(const std::string& data) {
    write_file(path("in.ans"), data);
    set_file_name(path("in.ans").c_str());
    return read_ansi();
  }
  // Saves the picture as out.ans; its bytes.
  std::string save() {
    set_file_name(path("out.ans").c_str());
    EXPECT_TRUE(write_ansi());
    return bytes(path("out.ans"));
  }
  static bool save_as(const std::string& name) {
    set_file_name(name.c_str());
    return write_ansi();
  }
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
