// Reading and writing every file of the ANSI corpus: the time each takes and
// the size written against the original's.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "pc/machine.h"

ZEB_BENCH(ansi_files) {
  namespace fs = std::filesystem;
  const std::string dir = bench::corpus_dir();
  const std::vector<fs::path> files = bench::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s: nothing to measure\n", dir.c_str());
    return;
  }
  core::reset_all_state();
  pc::reset();
  std::string out = "/tmp/zeb_files_bench_" + std::to_string(::getpid()) + ".ans";
  const int reps = 5;
  double total_read = 0, total_write = 0;
  std::uintmax_t total_in = 0, total_out = 0;
  std::printf("%-48s %9s %9s %9s %9s %7s\n", "file", "read ms", "write ms", "bytes", "written", "ratio");
  for (const fs::path& f : files) {
    // The best of a few runs, so that a busy machine disturbs less.
    double best_read = 1e9, best_write = 1e9;
    for (int i = 0; i < reps; ++i) {
      set_file_name(f.c_str());
      double t0 = bench::wall_seconds();
      read_ansi();
      double t1 = bench::wall_seconds();
      set_file_name(out.c_str());
      write_ansi();
      double t2 = bench::wall_seconds();
      best_read = std::min(best_read, t1 - t0);
      best_write = std::min(best_write, t2 - t1);
    }
    std::uintmax_t in_size = fs::file_size(f), out_size = fs::file_size(out);
    total_read += best_read;
    total_write += best_write;
    total_in += in_size;
    total_out += out_size;
    std::string name = f.filename().string();
    if (name.size() > 48) name = name.substr(0, 45) + "...";
    std::printf("%-48s %9.3f %9.3f %9ju %9ju %6.1f%%\n", name.c_str(), best_read * 1e3, best_write * 1e3,
                in_size, out_size, in_size ? 100.0 * static_cast<double>(out_size) / static_cast<double>(in_size) : 0.0);
  }
  std::printf("%-48s %9.3f %9.3f %9ju %9ju %6.1f%%\n", "total", total_read * 1e3, total_write * 1e3, total_in,
              total_out, 100.0 * static_cast<double>(total_out) / static_cast<double>(total_in));
  std::printf("files: %zu; write includes flushing to the disk (fsync) and the rename\n", files.size());
  std::error_code ec;
  fs::remove(out, ec);
}
