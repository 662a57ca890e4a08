// The batch optimiser over a copy of the corpus: the time for the whole
// directory and the sizes before and after, from the log's total line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "support/corpus.h"
#include "core/state.h"
#include "files/optimiser.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

// Copies the corpus into a scratch directory, makes that the working directory and times one
// optimize_directory call there, so the corpus itself is not the target. The log is read back
// before the directory is left and deleted.
ZEB_BENCH(optimiser_corpus) {
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s\n", test::corpus_dir().c_str());
    return;
  }
  const fs::path dir = fs::temp_directory_path() / "zeb_optimiser_bench";
  // Files left by an interrupted run would otherwise be optimised and timed too.
  fs::remove_all(dir);
  fs::create_directories(dir);
  int n = 0;
  for (const fs::path& f : files) {
    fs::copy_file(f, dir / f.filename());
    ++n;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  core::reset_all_state();
  pc::reset();
  double t0 = bench::wall_seconds(), c0 = bench::cpu_seconds();
  optimize_directory();
  double t1 = bench::wall_seconds(), c1 = bench::cpu_seconds();
  std::ifstream log(OPTIMISER_LOG, std::ios::binary);
  std::stringstream ss;
  ss << log.rdbuf();
  std::string text = ss.str();
  // The total is what follows the last dashed rule: in "a\n-----\n total\n" the rule is at 2, its
  // newline at 7, and the text from 8 on is kept.
  std::size_t rule = text.rfind("-----");
  std::string total = rule == std::string::npos ? "" : text.substr(text.find('\n', rule) + 1);
  while (!total.empty() && (total.back() == '\n' || total.back() == '\r')) total.pop_back();
  // Leave before deleting, so that later benchmarks still have a working directory.
  fs::current_path(old);
  fs::remove_all(dir);
  std::printf("files: %d\nwall: %.1f ms (%.2f ms a file)\nCPU: %.1f ms\nlog total:%s\n", n, (t1 - t0) * 1e3,
              (t1 - t0) * 1e3 / (n ? n : 1), (c1 - c0) * 1e3, total.c_str());
}
