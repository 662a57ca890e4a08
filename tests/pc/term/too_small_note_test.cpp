// The note a too small terminal shows: every piece on the terminal, centred,
// and the two sentences whole once the pieces are joined again.
#include "pc/term/too_small_note.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Piece {
  int row, col;  // 1-based, as the cursor move gives them
  std::string text;
};

// The text after each cursor move (ESC [ row ; col H) of out.
std::vector<Piece> pieces(const std::string& out) {
  std::vector<Piece> v;
  for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
    char* end = nullptr;
    const long row = std::strtol(out.c_str() + i + 2, &end, 10);
    if (*end != ';') continue;
    const long col = std::strtol(end + 1, &end, 10);
    if (*end != 'H') continue;
    const std::size_t text_at = static_cast<std::size_t>(end + 1 - out.c_str());
    const std::size_t stop = out.find('\x1b', text_at);
    v.push_back({static_cast<int>(row), static_cast<int>(col), out.substr(text_at, stop - text_at)});
  }
  return v;
}

TEST(TooSmallNote, FitsCentredAndReadsWhole) {
  struct Row {
    int cols, rows;
    const char* second;  // the second sentence as it reads
  };
  const Row rows[] = {{79, 24, "This one is 79 x 24: please make the window larger."},
                      {40, 20, "This one is 40 x 20: please make the window larger."},
                      {14, 30, "This one is 14 x 30: please make the window larger."}};
  const std::string first = "ZEB needs a terminal of at least 80 x 24 characters.";
  for (const Row& r : rows) {
    std::string out;
    pc::term::append_too_small_note(r.cols, r.rows, 80, 24, out);
    EXPECT_LT(out.find("\x1b[2J"), out.find(';')) << r.cols;  // cleared before the first line
    std::string joined;
    int last_row = 0;
    for (const Piece& p : pieces(out)) {
      const int len = static_cast<int>(p.text.size());
      EXPECT_LE(p.col - 1 + len, r.cols) << r.cols << ": " << p.text;
      const int left = p.col - 1, right = r.cols - left - len;
      EXPECT_LE(std::abs(left - right), 1) << r.cols << ": " << p.text;
      EXPECT_GE(p.row, 1);
      EXPECT_LE(p.row, r.rows);
      if (last_row > 0) {
        EXPECT_EQ(p.row, last_row + 1) << "one line after the other";
      }
      last_row = p.row;
      joined += (joined.empty() ? "" : " ") + p.text;
    }
    EXPECT_EQ(joined, first + " " + r.second) << r.cols;
  }
}

// A terminal of fewer rows than the note's lines shows those that fit.
TEST(TooSmallNote, StopsAtTheLastRow) {
  std::string out;
  pc::term::append_too_small_note(20, 2, 80, 24, out);
  const std::vector<Piece> v = pieces(out);
  ASSERT_FALSE(v.empty());
  for (const Piece& p : v) EXPECT_LE(p.row, 2) << p.text;
}

}  // namespace
