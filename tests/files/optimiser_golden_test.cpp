// The optimiser's outputs over the corpus, byte for byte, against their
// SHA-256 sums as the optimiser wrote them before its throughput work
// (optimiser_corpus.sha256, made with sha256sum; last made after the
// reader took the erases of part of the screen, the start colour 07h,
// colours beyond the 16 and UTF-8 pictures, and when the Canvas kept
// column 80, which changed the outputs of exactly the files that show
// something there).
// A change to the writer or the reader that changes its output on purpose
// regenerates that file:
//   cd DIR && zeb --optimize . >/dev/null && sha256sum *.an5 *.AN5
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/corpus.h"
#include "support/process.h"
#include "support/run.h"

namespace fs = std::filesystem;

TEST(OptimiserGolden, CorpusOutputsUnchanged) {
  const auto files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sha256sum";
  const std::string sums = std::string(ZEB_SOURCE_DIR) + "/tests/files/optimiser_corpus.sha256";
  const std::string dir = test::temp_dir();
  const std::string art = dir + "/art";
  fs::create_directory(art);
  for (const fs::path& f : files) fs::copy_file(f, art / f.filename());
  const test::Outcome r = test::run_zeb(dir, "--optimize " + art);
  ASSERT_EQ(r.status, 0) << r.out;
  // Every file the sums name, each once; a corpus file without a sum is new.
  const std::string check = "cd " + art + " && sha256sum --check --quiet " + sums + " >" + dir + "/check 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << test::read_text(dir + "/check");
  EXPECT_EQ(test::lines(test::read_text(sums)), static_cast<int>(files.size()));
}
