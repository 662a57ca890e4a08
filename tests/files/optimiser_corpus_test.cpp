// The batch optimiser over real pictures: the .AN5 files against the
// writer's own output, and the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/optimiser.h"
#include "support/corpus.h"
#include "support/current_dir.h"
#include "support/run.h"
#include "viewers/harness.h"

namespace fs = std::filesystem;

namespace {


// Canvas row r's characters from column 0, n long.
std::string canvas_text(int r, int n) {
  std::string s;
  for (int c = 0; c < n; ++c) s.push_back(static_cast<char>(canvas_cell(c, r)[0]));
  return s;
}

std::string log_line(const std::string& name, long before, long after) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%14s %8ld %8ld %3ld%%\r\n", name.c_str(), before, after,
                saving_percent(before, after));
  return buf;
}

}  // namespace

// A corpus of real files, under names of every case: each .AN5 equals what
// the writer makes of the file after the reader, the inputs are untouched,
// the log has a line per file in name order and a total, and it is loaded as
// the picture at the end. A file whose output cannot be written gets its
// line with the reason and the run goes on.
TEST(Optimiser, CorpusDirectory) {
  const std::string corpus = test::corpus_dir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  struct Input {
    const char* from;
    const char* name;
  } inputs[] = {{"a2u8--blues.ans", "BLUES.ANS"},
                {"a2u8--thankgv1.ans", "a2u8--thankgv1.ans"},
                {"a2u8--xmasu.ans", "Xmas.Ans"},
                {"ansilove--andyh-ansilove.ans", "andyh.ans"},
                {"a2u8--blues.ans", "blocked.ans"}};
  for (const Input& in : inputs)
    if (!fs::exists(corpus + "/" + in.from)) GTEST_SKIP() << "corpus file missing: " << in.from;
  std::string dir = test::temp_dir();
  for (const Input& in : inputs) fs::copy_file(corpus + "/" + in.from, dir + "/" + in.name);
  test::write_file(dir + "/EMPTY.ANS", "");
  fs::create_directory(dir + "/blocked.an5");  // the output cannot be written there

  viewers_test::run_in(dir, [] { EXPECT_TRUE(optimize_directory()); });
  EXPECT_STREQ(canvas.file_name, "optansis.log");
  const std::string log = test::read_text(dir + "/optansis.log");
  // The log is the picture now: its first line on Canvas row 0.
  std::string first = log.substr(0, log.find("\r\n"));
  EXPECT_EQ(canvas_text(0, static_cast<int>(first.size())), first);

  // Each output against the writer's own output for the same input.
  std::string expected_log;
  long sum_before = 0, sum_after = 0;
  int files = 0;
  const char* order[] = {"BLUES.ANS", "EMPTY.ANS", "Xmas.Ans", "a2u8--thankgv1.ans", "andyh.ans", "blocked.ans"};
  {
    test::CurrentDir in_dir(dir);
    for (const char* name : order) {
      std::string out = optimised_name(name);
      if (std::string(name) == "blocked.ans") {
        ASSERT_TRUE(fs::is_directory(out));
        std::string prefix = std::string("   blocked.ans cannot write ") + out;
        expected_log += prefix + "\r\n";  // the system's reason comes before the line end
        continue;
      }
      auto produced = test::read_file(out);
      set_file_name(name);
      ASSERT_TRUE(read_ansi()) << name;
      set_file_name("check.tmp");
      ASSERT_TRUE(write_ansi()) << name;
      EXPECT_EQ(produced, test::read_file("check.tmp")) << name;
      long before = static_cast<long>(fs::file_size(name));
      if (before == 0) before = 1;
      long after = static_cast<long>(produced.size());
      expected_log += log_line(name, before, after);
      sum_before += before;
      sum_after += after;
      ++files;
    }
    fs::remove("check.tmp");
  }
  for (const Input& in : inputs)
    EXPECT_EQ(test::read_file(corpus + "/" + in.from), test::read_file(dir + "/" + in.name)) << in.name;
  EXPECT_EQ(test::read_file(dir + "/EMPTY.AN5").size(), 11u);

  char total[120];
  std::snprintf(total, sizeof total, " %7d Files %8ld %8ld %3ld%%\r\n", files, sum_before, sum_after,
                saving_percent(sum_before, sum_after));
  // Compare line by line; the failure line's reason is the system's text.
  std::vector<std::string> got, want;
  auto split = [](const std::string& s, std::vector<std::string>& lines) {
    for (std::size_t p = 0; p < s.size();) {
      std::size_t e = s.find("\r\n", p);
      lines.push_back(s.substr(p, e == std::string::npos ? std::string::npos : e + 2 - p));
      p = e == std::string::npos ? s.size() : e + 2;
    }
  };
  split(log, got);
  split(expected_log + "---------------------------------------------------------\r\n" + total, want);
  ASSERT_EQ(got.size(), want.size()) << log;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (want[i].rfind("   blocked.ans cannot write ", 0) == 0) {
      EXPECT_EQ(got[i].rfind(want[i].substr(0, want[i].find("\r\n")), 0), 0u) << got[i];
      EXPECT_EQ(got[i].substr(got[i].size() - 2), "\r\n");
    } else {
      EXPECT_EQ(got[i], want[i]);
    }
  }
  // The empty file counts as one byte and grew to 11: -1000%.
  EXPECT_NE(log.find("     EMPTY.ANS        1       11 -1000%\r\n"), std::string::npos) << log;
}

