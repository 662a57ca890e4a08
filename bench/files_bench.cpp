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
#include "support/corpus.h"
#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "pc/machine.h"

// ZEB_BENCH defines the function and registers it through a static initialiser, so the body runs
// only when the registry calls it.
ZEB_BENCH(ansi_files) {
  namespace fs = std::filesystem;
  const std::string dir = test::corpus_dir();
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s: nothing to measure\n", dir.c_str());
    return;
  }
  core::reset_all_state();
  pc::reset();
  // The process id keeps two bench runs at the same time from overwriting each other's output.
  std::string out = "/tmp/zeb_files_bench_" + std::to_string(::getpid()) + ".ans";
  const int reps = 5;
  double total_read = 0, total_write = 0;
  std::uintmax_t total_in = 0, total_out = 0;
  std::printf("%-48s %9s %9s %9s %9s %7s\n", "file", "read ms", "write ms", "bytes", "written", "ratio");
  for (const fs::path& f : files) {
    // The best of a few runs, so that a busy machine disturbs less.
    double best_read = 1e9, best_write = 1e9;
    // The minima are kept apart, so the best read and the best write of a file may come from
    // different passes.
    for (int i = 0; i < reps; ++i) {
      // Reading and writing share one current file name. It must be set again on each pass,
      // because the write half leaves it at the output, which the next read would otherwise load.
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
    // Each pass writes to the same path, so this is the size left by the last one.
    std::uintmax_t in_size = fs::file_size(f), out_size = fs::file_size(out);
    total_read += best_read;
    total_write += best_write;
    total_in += in_size;
    total_out += out_size;
    std::string name = f.filename().string();
    // 45 bytes and three dots fill the 48-byte column exactly.
    if (name.size() > 48) name = name.substr(0, 45) + "...";
    std::printf("%-48s %9.3f %9.3f %9ju %9ju %6.1f%%\n", name.c_str(), best_read * 1e3, best_write * 1e3,
                in_size, out_size, in_size ? 100.0 * static_cast<double>(out_size) / static_cast<double>(in_size) : 0.0);
  }
  // The ratio here is of the summed sizes, so large files weigh more than in a mean of the rows.
  std::printf("%-48s %9.3f %9.3f %9ju %9ju %6.1f%%\n", "total", total_read * 1e3, total_write * 1e3, total_in,
              total_out, 100.0 * static_cast<double>(total_out) / static_cast<double>(total_in));
  std::printf("files: %zu; write includes flushing to the disk (fsync) and the rename\n", files.size());
  // The error_code overload keeps a failed removal from throwing.
  std::error_code ec;
  fs::remove(out, ec);
}

// Reading files made to be slow: 8 MB each of random bytes, of cursor jumps
// that scroll the view at every sequence, of screen clears and of
// over-long parameters. A load must take time in proportion to the file.
ZEB_BENCH(ansi_hostile_files) {
  core::reset_all_state();
  pc::reset();
  const std::size_t size = 8u << 20;
  std::string in = "/tmp/zeb_hostile_bench_" + std::to_string(::getpid()) + ".ans";
  struct Kind {
    const char* name;
    std::string unit;
  } kinds[] = {{"random bytes (no SUB)", ""},
               {"ESC[399B ESC[399A", "\x1b[399B\x1b[399A"},
               {"ESC[2J", "\x1b[2J"},
               {"ESC[44m ESC[2J x", "\x1b[44m\x1b[2Jx"},
               {"ESC[9d ESC[J ESC[1J x", "\x1b[9d\x1b[J\x1b[1Jx"},
               {"ESC[ 70 digits m", "\x1b[" + std::string(70, '9') + "m"}};
  std::printf("%-24s %9s %9s\n", "file", "read ms", "MB/s");
  // A fixed seed gives the same bytes on every run, so figures can be compared.
  unsigned seed = 1;
  for (const Kind& k : kinds) {
    std::string data;
    data.reserve(size);
    if (k.unit.empty()) {
      while (data.size() < size) {
        // Unsigned arithmetic wraps by definition. The byte comes from bits 16 to 23, as the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        char b = static_cast<char>(seed >> 16);
        // 0x1A is SUB, the DOS end-of-file mark; a reader that stops there would measure only part
        // of the data.
        data.push_back(b == 0x1A ? 'x' : b);
      }
    } else {
      while (data.size() < size) data += k.unit;
    }
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
    set_file_name(in.c_str());
    double t0 = bench::wall_seconds();
    read_ansi();
    double t = bench::wall_seconds() - t0;
    // Whole units can overshoot the target, so the speed uses the real length: 12-byte units end
    // at 8388612 bytes, 4 more than size.
    std::printf("%-24s %9.1f %9.1f\n", k.name, t * 1e3, static_cast<double>(data.size()) / (1 << 20) / t);
  }
  std::remove(in.c_str());
}

// Loading the largest corpus file many times: the reader's cost on one real
// picture, steadier than the one-pass figures above.
ZEB_BENCH(ansi_largest_file) {
  namespace fs = std::filesystem;
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s: nothing to measure\n", test::corpus_dir().c_str());
    return;
  }
  // The empty check above makes the dereference valid; among equal sizes the first file wins.
  const fs::path largest = *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) < fs::file_size(b);
  });
  core::reset_all_state();
  pc::reset();
  const int reps = 200;
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    set_file_name(largest.c_str());
    const double t0 = bench::wall_seconds();
    read_ansi();
    times.push_back(bench::wall_seconds() - t0);
  }
  std::sort(times.begin(), times.end());
  // After the sort the front is the fastest load, and index 100 of 200 is the upper of the two
  // middle values.
  std::printf("%s (%ju bytes), %d loads: best %.3f ms, median %.3f ms\n", largest.filename().c_str(),
              fs::file_size(largest), reps, times.front() * 1e3, times[times.size() / 2] * 1e3);
}
