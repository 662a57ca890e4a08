// zeb --optimize as users run it over an archive: files per second over
// copies of the corpus, a first run and a re-run (the outputs already
// there), on the disk and on a RAM disk (/dev/shm: what every file's sync
// to the disk costs shows as the difference), and split over 1, 2, 4 and 8
// processes with xargs -P as the README shows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "support/corpus.h"

namespace fs = std::filesystem;

namespace {

// A directory of copies corpus copies of every corpus file; returns the
// number of files.
int make_copies(const fs::path& dir, int copies) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  int n = 0;
  for (int k = 0; k < copies; ++k)
    for (const fs::path& f : test::corpus_files()) {
      fs::copy_file(f, dir / ("c" + std::to_string(k) + "-" + f.filename().string()));
      ++n;
    }
  return n;
}

void remove_outputs(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && (name.back() == '5')) fs::remove(e.path());
  }
}

// Files per second of one shell command over n files.
double rate(const std::string& command, int n) {
  const double t0 = bench::wall_seconds();
  const int st = std::system(command.c_str());
  const double t = bench::wall_seconds() - t0;
  if (st != 0) std::printf("  (exit status %d from: %s)\n", st, command.c_str());
  return n / t;
}

std::string one_process(const fs::path& dir) {
  return std::string(ZEB_BINARY_PATH) + " --optimize " + dir.string() + " >/dev/null";
}

// The README's recipe for one machine: xargs hands each process a share of
// the names.
std::string processes(const fs::path& dir, int n, int files) {
  const int share = (files + n * 4 - 1) / (n * 4);  // four shares a process: none idles long
  return "cd " + dir.string() + " && find . -maxdepth 1 -iname '*.ans' -print0 | xargs -0 -P " +
         std::to_string(n) + " -n " + std::to_string(share) + " " + ZEB_BINARY_PATH + " --optimize >/dev/null";
}

void row(const char* what, const char* where, int n, double first, double again) {
  std::printf("  %-22s %-9s %6d files  %7.0f files/s first run  %7.0f files/s re-run\n", what, where, n, first, again);
}

}  // namespace

ZEB_BENCH(optimize_scale) {
  if (test::corpus_files().empty()) {
    std::printf("no corpus at %s\n", test::corpus_dir().c_str());
    return;
  }
  const fs::path disk = fs::temp_directory_path() / "zeb_optimize_scale";
  const fs::path ram = "/dev/shm/zeb_optimize_scale";
  const bool have_ram = access("/dev/shm", W_OK) == 0;
  for (int copies : {10, 100}) {
    const int n = make_copies(disk, copies);
    const double first = rate(one_process(disk), n);
    row("one process", "disk", n, first, rate(one_process(disk), n));
    if (have_ram) {
      make_copies(ram, copies);
      const double ram_first = rate(one_process(ram), n);
      row("one process", "/dev/shm", n, ram_first, rate(one_process(ram), n));
      fs::remove_all(ram);
    }
  }
  const int n = make_copies(disk, 10);
  for (int p : {1, 2, 4, 8}) {
    remove_outputs(disk);
    const double first = rate(processes(disk, p, n), n);
    const std::string what = "xargs -P " + std::to_string(p);
    row(what.c_str(), "disk", n, first, rate(processes(disk, p, n), n));
  }
  fs::remove_all(disk);
}
