// zeb --render against ansilove, file by file over the corpus: the time of
// each program as a process (start-up included; the best of a few runs),
// and zeb's load and PNG encoding alone, in this process.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/png_export.h"
#include "pc/machine.h"
#include "platform/screen.h"
#include "support/corpus.h"
#include "support/tmux.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

// The best wall time of kRuns runs of a shell command, in milliseconds; a
// negative figure when it failed.
double best_ms(const std::string& cmd) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const double t0 = bench::wall_seconds();
    if (std::system(cmd.c_str()) != 0) return -1;
    best = std::min(best, (bench::wall_seconds() - t0) * 1e3);
  }
  return best;
}

}  // namespace

ZEB_BENCH(render_corpus) {
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s\n", test::corpus_dir().c_str());
    return;
  }
  const bool ansilove = std::system("ansilove -v >/dev/null 2>&1") == 0;
  const fs::path dir = fs::temp_directory_path() / ("zeb_render_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string ours = (dir / "zeb.png").string(), theirs = (dir / "ansilove.png").string();
  core::reset_all_state();
  pc::reset();
  set_video_mode(3);
  std::printf("%-46s %5s %4s %9s %9s %9s\n", "file", "rows", "iCE", "zeb ms", "ansilove", "in-proc");
  double sum_zeb = 0, sum_ansilove = 0, sum_inproc = 0;
  for (const fs::path& f : files) {
    // In this process: the load and the encoding, as --render does them.
    set_file_name(f.c_str());
    const double t0 = bench::wall_seconds();
    read_ansi();
    std::string error;
    std::size_t png_size = 0;
    write_picture_png(
        [](const std::uint8_t*, std::size_t n, void* size) {
          *static_cast<std::size_t*>(size) += n;
          return true;
        },
        &png_size, error);
    const double inproc = (bench::wall_seconds() - t0) * 1e3;
    const bool ice_on = ice_colours_on();
    const int rows = picture_rows();
    const std::string q = test::shell_quote(f.string());
    const double zeb = best_ms(std::string(ZEB_BINARY_PATH) + " --render " + q + " " + ours + " 2>/dev/null");
    const double al =
        ansilove ? best_ms("ansilove -q " + std::string(ice_on ? "-i " : "") + "-o " + theirs + " " + q + " >/dev/null 2>&1")
                 : -1;
    std::printf("%-46.46s %5d %4s %9.2f %9.2f %9.2f\n", f.filename().c_str(), rows, ice_on ? "yes" : "", zeb, al,
                inproc);
    sum_zeb += zeb;
    sum_ansilove += al;
    sum_inproc += inproc;
  }
  std::printf("%-46s %5s %4s %9.1f %9.1f %9.1f\n", "total", "", "", sum_zeb, ansilove ? sum_ansilove : -1.0,
              sum_inproc);
  fs::remove_all(dir);
}
