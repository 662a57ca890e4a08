// The file picker reads and sorts the whole directory at every turn: the
// time one read_directory takes for directories of growing size.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench.h"
#include "core/state.h"
#include "ui/file_picker.h"

// Grows one directory through four sizes and, at each, times read_directory for the first page and
// for a late one. It works on the current directory, so the benchmark moves in for the timing and
// out again before the removal.
ZEB_BENCH(picker_listing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zeb_picker_bench_" + std::to_string(::getpid()));
  const fs::path old = fs::current_path();
  core::reset_all_state();
  std::printf("%10s %12s %12s\n", "entries", "page 0 ms", "last page ms");
  int made = 0;
  for (int n : {100, 1000, 10000, 50000}) {
    fs::create_directories(dir);
    // made carries over between sizes: the step to 1000 adds 900 files.
    for (; made < n; ++made) {
      char name[32];
      // The stride scatters the names, so creation order is not sorted order; 1000003 is prime, so
      // none repeats.
      std::snprintf(name, sizeof name, "pic%06d.ans", (made * 7919) % 1000003);
      std::FILE* f = std::fopen((dir / name).c_str(), "w");
      if (f) std::fclose(f);
    }
    fs::current_path(dir);
    const int reps = n >= 10000 ? 5 : 50;
    double t0 = bench::wall_seconds();
    for (int i = 0; i < reps; ++i) read_directory(0);
    double t1 = bench::wall_seconds();
    for (int i = 0; i < reps; ++i) read_directory((n + 2) / PICKER_PAGE_ENTRIES);
    double t2 = bench::wall_seconds();
    fs::current_path(old);
    std::printf("%10d %12.3f %12.3f\n", n, (t1 - t0) * 1000 / reps, (t2 - t1) * 1000 / reps);
  }
  fs::remove_all(dir);
}
