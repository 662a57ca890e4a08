// Every corpus file with a SAUCE record keeps it, and its comments, through
// Load and Save and through the batch optimiser: all fields but FileSize
// byte for byte, FileSize the length of the picture before its SUB.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/optimiser.h"
#include "support/corpus.h"
#include "viewers/harness.h"

namespace {

namespace fs = std::filesystem;

// The record and comment block at the end of a file, read here by the
// format's own rules: the last 128 bytes start with SAUCE00; byte 104 of
// the record counts the 64-byte comment lines before it, after "COMNT".
struct Tail {
  bool present = false;
  std::string record, comments;  // comments with their "COMNT" id
  std::size_t start = 0;         // where the comment block or record starts
};

Tail tail_of(const std::string& file) {
  Tail t;
  if (file.size() < 128 || file.compare(file.size() - 128, 7, "SAUCE00") != 0) return t;
  t.present = true;
  t.record = file.substr(file.size() - 128);
  t.start = file.size() - 128;
  const std::size_t lines = static_cast<unsigned char>(t.record[104]);
  const std::size_t block = 5 + 64 * lines;
  if (lines > 0 && t.start >= block && file.compare(t.start - block, 5, "COMNT") == 0) {
    t.comments = file.substr(t.start - block, block);
    t.start -= block;
  }
  return t;
}

std::uint32_t file_size_field(const std::string& record) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(record[90 + i]);
  return v;
}

// The saved file keeps the original's record and comments.
void expect_kept(const std::string& name, const std::string& original, const std::string& saved) {
  const Tail in = tail_of(original), out = tail_of(saved);
  ASSERT_TRUE(out.present) << name << ": the record was lost";
  EXPECT_EQ(out.comments, in.comments) << name;
  EXPECT_EQ(out.record.substr(0, 90), in.record.substr(0, 90)) << name;
  EXPECT_EQ(out.record.substr(94), in.record.substr(94)) << name;
  // The picture, its SUB, then the comments and record.
  ASSERT_GE(out.start, 1u) << name;
  EXPECT_EQ(saved[out.start - 1], '\x1a') << name;
  EXPECT_EQ(saved.find('\x1a'), out.start - 1) << name;
  EXPECT_EQ(file_size_field(out.record), out.start - 1) << name;
}

std::vector<fs::path> corpus_with_sauce() {
  std::vector<fs::path> out;
  for (const fs::path& f : test::corpus_files()) {
    std::vector<std::uint8_t> b = test::read_file(f.string());
    if (tail_of(std::string(b.begin(), b.end())).present) out.push_back(f);
  }
  return out;
}

using CorpusSauce = test::FilesTest;

TEST_F(CorpusSauce, RecordAndCommentsSurviveLoadAndSave) {
  const std::vector<fs::path> files = corpus_with_sauce();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  int with_comments = 0;
  for (const fs::path& f : files) {
    SetUp();
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << f;
    set_file_name(path("out.ans").c_str());
    ASSERT_TRUE(write_ansi()) << f;
    const std::string original = bytes(f.string());
    expect_kept(f.filename().string(), original, bytes(path("out.ans")));
    if (!tail_of(original).comments.empty()) ++with_comments;
  }
  std::printf("%zu corpus files with SAUCE, %d of them with comments\n", files.size(), with_comments);
}

TEST(CorpusSauceOptimiser, EachOutputKeepsItsInputsRecord) {
  const std::vector<fs::path> files = corpus_with_sauce();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  const std::string dir = test::temp_dir();
  for (const fs::path& f : files) fs::copy_file(f, dir + "/" + f.filename().string());
  viewers_test::run_in(dir, [] { EXPECT_TRUE(optimize_directory()); });
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    const std::vector<std::uint8_t> in = test::read_file(f.string());
    const std::vector<std::uint8_t> out = test::read_file(dir + "/" + optimised_name(name));
    expect_kept(name, std::string(in.begin(), in.end()), std::string(out.begin(), out.end()));
  }
}

}  // namespace
