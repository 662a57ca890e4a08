// The batch optimiser over a directory that others have planted with links,
// pipes and clashing names: nothing outside it changes, nothing hangs, and
// every case has its line in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/canvas.h"
#include "files/optimiser.h"
#include "support/process.h"
#include "support/run.h"
#include "viewers/harness.h"

namespace fs = std::filesystem;

namespace {

const char kEscName[] = "\x1b[2Jbad.ans";

// Every entry under dir with its type and contents, to see that nothing
// there changed.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const fs::file_status s = fs::symlink_status(e.path());
    std::string v = std::to_string(static_cast<int>(s.type()));
    if (s.type() == fs::file_type::regular) v += ":" + test::read_text(e.path().string());
    if (s.type() == fs::file_type::symlink) v += ":" + fs::read_symlink(e.path()).string();
    m[e.path().string()] = v;
  }
  return m;
}

// The art directory, with an outside directory beside it.
struct Planted {
  std::string root, art, outside;
};

Planted plant() {
  Planted p;
  p.root = test::temp_dir();
  p.art = p.root + "/art";
  p.outside = p.root + "/outside";
  fs::create_directory(p.art);
  fs::create_directory(p.outside);
  test::write_file(p.outside + "/secret.txt", "secret");
  test::write_file(p.outside + "/hard.txt", "hard");
  const std::string& a = p.art;
  // An output that links to a file outside, to an input, to nothing.
  test::write_file(a + "/OUT.ANS", "x");
  fs::create_symlink("../outside/secret.txt", a + "/OUT.AN5");
  test::write_file(a + "/IN.ANS", "x");
  fs::create_symlink("IN.ANS", a + "/IN.AN5");
  test::write_file(a + "/DANGLE.ANS", "x");
  fs::create_symlink("../outside/nothing.txt", a + "/DANGLE.AN5");
  // A hard link to a file outside is replaced, not written over.
  test::write_file(a + "/HARD.ANS", "x");
  fs::create_hard_link(p.outside + "/hard.txt", a + "/HARD.AN5");
  // An output that is a pipe, which an open would wait on for ever.
  test::write_file(a + "/PIPE.ANS", "x");
  EXPECT_EQ(::mkfifo((a + "/PIPE.AN5").c_str(), 0644), 0);
  // Two inputs with one output name.
  test::write_file(a + "/dup.anS", "x");
  test::write_file(a + "/dup.ans", "x");
  // 500 rows: the last 100 do not fit.
  std::string tall;
  for (int r = 0; r < 500; ++r) tall += "\x1b[1;32mrow " + std::to_string(r) + "\r\n";
  test::write_file(a + "/TALL.ANS", tall);
  // Escape bytes in a name.
  test::write_file(a + "/" + kEscName, "x");
  return p;
}

// The name field of a log line: right-aligned in 14 columns.
std::string field(const std::string& name) {
  return name.size() >= 14 ? name : std::string(14 - name.size(), ' ') + name;
}

// The log lines of the planted directory, each name after prefix, the
// 500-row file's sizes given.
std::string expected_log(const std::string& prefix, long tall_after, long tall_before) {
  auto line = [&prefix](const std::string& name, const std::string& rest) {
    return field(prefix + name) + rest + "\r\n";
  };
  char tall[120], total[120];
  std::snprintf(tall, sizeof tall, " %8ld %8ld %3ld%% cut at 400 rows", tall_before, tall_after,
                saving_percent(tall_before, tall_after));
  std::snprintf(total, sizeof total, "       3 Files %8ld %8ld %3ld%%\r\n", tall_before + 2, tall_after + 28,
                saving_percent(tall_before + 2, tall_after + 28));
  const std::string p = prefix;
  return line("?[2Jbad.ans", " not written: a control character in its name") +
         line("DANGLE.ANS", " not written: " + p + "DANGLE.AN5 is a symbolic link, left alone") +
         line("HARD.ANS", "        1       14 -1300%") +
         line("IN.ANS", " not written: " + p + "IN.AN5 is one of the input files") +
         line("OUT.ANS", " not written: " + p + "OUT.AN5 is a symbolic link, left alone") +
         line("PIPE.ANS", " not written: " + p + "PIPE.AN5 is a FIFO, left alone") + line("TALL.ANS", tall) +
         line("dup.anS", "        1       14 -1300%") +
         line("dup.ans", " not written: " + p + "dup.an5 is the output of " + p + "dup.anS") +
         "---------------------------------------------------------\r\n" + total;
}

void expect_planted_outcome(const Planted& p, const std::map<std::string, std::string>& outside_before) {
  EXPECT_EQ(snapshot(p.outside), outside_before);
  EXPECT_FALSE(fs::exists(p.outside + "/nothing.txt"));
  EXPECT_TRUE(fs::is_symlink(p.art + "/OUT.AN5"));
  EXPECT_TRUE(fs::is_symlink(p.art + "/DANGLE.AN5"));
  EXPECT_TRUE(fs::is_fifo(p.art + "/PIPE.AN5"));
  EXPECT_EQ(test::read_text(p.art + "/IN.ANS"), "x");
  EXPECT_EQ(test::read_text(p.outside + "/hard.txt"), "hard");
  EXPECT_EQ(fs::hard_link_count(p.art + "/HARD.AN5"), 1u);
  EXPECT_EQ(fs::file_size(p.art + "/HARD.AN5"), 14u);
  EXPECT_EQ(fs::file_size(p.art + "/dup.an5"), 14u);
  // No file left behind by a save.
  for (const auto& e : fs::directory_iterator(p.art))
    EXPECT_EQ(e.path().filename().string().find("zeb-"), std::string::npos) << e.path();
}

TEST(OptimiserPlanted, FromTheFileMenu) {
  const Planted p = plant();
  const auto outside_before = snapshot(p.outside);
  // A log that is a pipe or a link to a file outside: it is left alone and
  // nothing is done (a pipe would have kept the editor waiting).
  for (bool fifo : {true, false}) {
    if (fifo)
      ASSERT_EQ(::mkfifo((p.art + "/optansis.log").c_str(), 0644), 0);
    else
      fs::create_symlink("../outside/secret.txt", p.art + "/optansis.log");
    ::alarm(20);  // a wait on the pipe ends the test instead of hanging it
    viewers_test::run_in(p.art, [] { EXPECT_FALSE(optimize_directory()); });
    ::alarm(0);
    EXPECT_EQ(fs::is_fifo(p.art + "/optansis.log"), fifo);
    EXPECT_FALSE(fs::exists(p.art + "/TALL.AN5")) << fifo;
    EXPECT_EQ(snapshot(p.outside), outside_before);
    fs::remove(p.art + "/optansis.log");
  }

  ::alarm(20);
  viewers_test::run_in(p.art, [] { EXPECT_TRUE(optimize_directory()); });
  ::alarm(0);
  expect_planted_outcome(p, outside_before);
  const std::string log = test::read_text(p.art + "/optansis.log");
  EXPECT_EQ(log, expected_log("", static_cast<long>(fs::file_size(p.art + "/TALL.AN5")),
                              static_cast<long>(fs::file_size(p.art + "/TALL.ANS"))));
  // The log is the picture now, and reads back as the same text: each line
  // on its own Canvas row.
  int row = 0;
  for (std::size_t at = 0; at < log.size(); ++row) {
    const std::size_t end = log.find("\r\n", at);
    const std::string line = log.substr(at, std::min<std::size_t>(end - at, 79));
    std::string shown;
    for (std::size_t c = 0; c < line.size(); ++c) shown.push_back(static_cast<char>(canvas_cell(static_cast<int>(c), row)[0]));
    EXPECT_EQ(shown, line) << "row " << row;
    at = end + 2;
  }
}

// zeb --optimize over the same directory: the same lines, by the
// directory's name, and the status that says some were not written.
TEST(OptimiserPlanted, FromTheCommandLine) {
  const Planted p = plant();
  const auto outside_before = snapshot(p.outside);
  ASSERT_EQ(::mkfifo((p.art + "/optansis.log").c_str(), 0644), 0);  // not the command line's log
  const test::Outcome r = test::run_zeb(p.root, "--optimize " + p.art);
  EXPECT_EQ(r.status, 1);
  expect_planted_outcome(p, outside_before);
  EXPECT_TRUE(fs::is_fifo(p.art + "/optansis.log"));
  EXPECT_EQ(r.out, expected_log(p.art + "/", static_cast<long>(fs::file_size(p.art + "/TALL.AN5")),
                                static_cast<long>(fs::file_size(p.art + "/TALL.ANS"))));
}

}  // namespace
