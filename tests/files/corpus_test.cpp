// Real ANSI art by other people and tools: what the writer makes of each
// file reads back as exactly the Canvas the writer left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "support/corpus.h"

namespace {

namespace fs = std::filesystem;

using CorpusRoundTrip = test::FilesTest;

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
      for (int c = 0; c <= EDIT_LAST_COL && bad < 5; ++c) {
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
