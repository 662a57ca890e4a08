// Real ANSI art by other people and tools: what the writer makes of each
// file reads back as exactly the Canvas the writer left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/cell_look.h"
#include "files/files_fixture.h"
#include "support/corpus.h"

namespace {

namespace fs = std::filesystem;

using CorpusRoundTrip = test::FilesTest;

bool same_look(const std::uint8_t* a, const std::uint8_t* b) {
  for (bool phase : {true, false})
    if (!(test::look(a[0], a[1], ice_colours_on(), phase) == test::look(b[0], b[1], ice_colours_on(), phase)))
      return false;
  return true;
}

TEST_F(CorpusRoundTrip, WrittenFileReadsBackAsTheCanvas) {
  std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  static std::uint8_t written[CANVAS_BYTES];
  std::string out = path("out.ans");
  for (const fs::path& f : files) {
    SetUp();
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << f;
    set_file_name(out.c_str());
    ASSERT_TRUE(write_ansi()) << f;
    std::memcpy(written, canvas.canvas, CANVAS_BYTES);
    // Clutter the Canvas, so that the second load must rebuild all of it.
    std::memset(canvas.canvas, 0x41, CANVAS_BYTES);
    ASSERT_TRUE(read_ansi()) << f;
    int bad = 0;
    for (int r = 0; r < CANVAS_ROWS && bad < 5; ++r)
      for (int c = 0; c < CANVAS_COLS && bad < 5; ++c) {
        const std::uint8_t* w = &written[r * CANVAS_ROW_BYTES + c * 2];
        const std::uint8_t* g = canvas_cell(c, r);
        if (w[0] != g[0] || w[1] != g[1]) {
          ADD_FAILURE() << f.filename() << " cell " << c << "," << r << ": written " << std::hex
                        << int(w[0]) << "/" << int(w[1]) << ", read back " << int(g[0]) << "/"
                        << int(g[1]);
          ++bad;
        }
      }
  }
}

// Scene art is 80 columns wide: whatever a file shows in its last column
// shows there again after a Save and a second Load (the save may rewrite a
// cell into one that looks the same; the Canvas it leaves reads back byte
// for byte, as the test above checks).
TEST_F(CorpusRoundTrip, ColumnEightySurvivesLoadAndSave) {
  std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  std::string out = path("out.ans");
  int using_it = 0;
  for (const fs::path& f : files) {
    SetUp();
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << f;
    std::uint8_t loaded[CANVAS_ROWS][2];
    bool shows[CANVAS_ROWS];
    int shown_cells = 0;
    for (int r = 0; r < CANVAS_ROWS; ++r) {
      std::memcpy(loaded[r], canvas_cell(79, r), 2);
      shows[r] = cell_is_visible(79, r);
      shown_cells += shows[r];
    }
    if (shown_cells == 0) continue;
    ++using_it;
    set_file_name(out.c_str());
    ASSERT_TRUE(write_ansi()) << f;
    std::memset(canvas.canvas, 0x41, CANVAS_BYTES);
    ASSERT_TRUE(read_ansi()) << f;
    int bad = 0;
    for (int r = 0; r < CANVAS_ROWS && bad < 3; ++r)
      if (shows[r] && !same_look(loaded[r], canvas_cell(79, r))) {
        ADD_FAILURE() << f.filename() << " row " << r << ": column 80 held " << std::hex << int(loaded[r][0]) << "/"
                      << int(loaded[r][1]) << ", read back " << int(canvas_cell(79, r)[0]) << "/"
                      << int(canvas_cell(79, r)[1]);
        ++bad;
      }
  }
  std::printf("%d of %zu corpus files show something in column 80\n", using_it, files.size());
  EXPECT_GT(using_it, 0) << "column 80 is lost on loading";
}

// Saving twice gives the same file: the rewriting has reached its fixed point.
TEST_F(CorpusRoundTrip, SecondSaveGivesTheSameBytes) {
  std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  for (const fs::path& f : files) {
    SetUp();
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << f;
    set_file_name(path("a.ans").c_str());
    ASSERT_TRUE(write_ansi());
    ASSERT_TRUE(read_ansi());
    set_file_name(path("b.ans").c_str());
    ASSERT_TRUE(write_ansi());
    EXPECT_EQ(bytes(path("a.ans")), bytes(path("b.ans"))) << f.filename();
  }
}

}  // namespace
