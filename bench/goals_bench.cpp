// The program against its peers, each figure a ratio of wall times measured
// in one run, the two commands interleaved (a busy machine slows both
// alike): --render-dir against a loop of ansilove over the same files,
// --render against ansilove file by file, a load and Save against
// ansilove, --version against /bin/true, the optimiser on a RAM disk
// against cp -r of the same directory, and the optimiser split over
// xargs -P 8 against one process. Each row shows its goal; a ratio is the
// median of the runs (the best run beside it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"
#include "support/corpus.h"
#include "support/shell.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Argv = std::vector<std::string>;

// Runs argv (searched on PATH) with its output thrown away; false when it
// could not start or did not end with status 0.
bool run(const Argv& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int e = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) return false;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
  }
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The wall time of one job in milliseconds, after its untimed preparation.
struct Job {
  std::function<void()> prepare;  // may be empty
  std::function<bool()> work;
};

// The CPU time (user and system) of every child that has ended, in ms.
double children_cpu_ms() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double time_ms(const Job& j, bool& ok, double* cpu = nullptr) {
  if (j.prepare) j.prepare();
  const double c0 = children_cpu_ms();
  const double t0 = bench::wall_seconds();
  ok = j.work() && ok;
  const double t = (bench::wall_seconds() - t0) * 1e3;
  if (cpu) *cpu = children_cpu_ms() - c0;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Ratio {
  double ours_ms, peer_ms;  // medians
  double median, best;      // of the per-run ratios
  bool ok;
  double ours_cpu_ms, peer_cpu_ms;  // medians of the CPU time the commands took
};

// reps runs of each, interleaved and in alternating order.
Ratio compare(const Job& ours, const Job& peer, int reps) {
  std::vector<double> a, b, r, ca, cb;
  bool ok = true;
  for (int i = 0; i < reps; ++i) {
    double ta, tb, cpu_a, cpu_b;
    if (i % 2 == 0) {
      ta = time_ms(ours, ok, &cpu_a);
      tb = time_ms(peer, ok, &cpu_b);
    } else {
      tb = time_ms(peer, ok, &cpu_b);
      ta = time_ms(ours, ok, &cpu_a);
    }
    a.push_back(ta);
    b.push_back(tb);
    r.push_back(ta / tb);
    ca.push_back(cpu_a);
    cb.push_back(cpu_b);
  }
  return {median(a), median(b), median(r), *std::min_element(r.begin(), r.end()), ok, median(ca), median(cb)};
}

// The same work done many times a run, so that one run lasts long enough
// for the clock: a run of a short command becomes n of them.
std::function<bool()> times(int n, const Argv& argv) {
  return [n, argv] {
    bool ok = true;
    for (int i = 0; i < n; ++i) ok = run(argv) && ok;
    return ok;
  };
}

// The CPU ratio beside the wall-time one: on a machine busier than its
// cores, the wall times are mostly waits for a core.
void print_row(const std::string& what, const Ratio& r, const std::string& goal, bool met) {
  std::printf("%-58s %9.2f %9.2f  %6.3f (best %6.3f, CPU %6.3f)  goal %-7s %s%s\n", what.c_str(), r.ours_ms,
              r.peer_ms, r.median, r.best, r.ours_cpu_ms / r.peer_cpu_ms, goal.c_str(), met ? "met" : "NOT MET",
              r.ok ? "" : "  (a command failed)");
}

std::string loadavg() {
  std::ifstream f("/proc/loadavg");
  std::string s;
  std::getline(f, s);
  return s;
}

void copy_files(const std::vector<fs::path>& files, const fs::path& dir, int copies) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int k = 0; k < copies; ++k)
    for (const fs::path& f : files) fs::copy_file(f, dir / ("c" + std::to_string(k) + "-" + f.filename().string()));
}

void remove_outputs(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (ext.size() == 4 && ext[3] == '5') fs::remove(e.path());
  }
}

int reps_from_env(int fallback) {
  const char* e = std::getenv("ZEB_BENCH_REPS");
  return e && std::atoi(e) > 0 ? std::atoi(e) : fallback;
}

}  // namespace

ZEB_BENCH(goals) {
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) {
    std::printf("no corpus at %s\n", test::corpus_dir().c_str());
    return;
  }
  if (!test::have_program("ansilove")) {
    std::printf("ansilove is not installed (Debian package ansilove): no peer to measure against\n");
    return;
  }
  const std::string zeb = ZEB_BINARY_PATH;
  const int reps = reps_from_env(11);
  const fs::path tmp = fs::temp_directory_path() / ("zeb_goals_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::printf("load average before: %s\n", loadavg().c_str());
  std::printf("%-58s %9s %9s  %s\n", "", "zeb ms", "peer ms", "ratio");

  // --render-dir of the corpus against a loop of ansilove.
  {
    const fs::path in = test::corpus_dir(), out_z = tmp / "png_zeb", out_a = tmp / "png_ansilove";
    fs::create_directories(out_a);
    Job ours{[&] { fs::remove_all(out_z); }, [&] { return run({zeb, "--render-dir", in, out_z}); }};
    Job peer{nullptr, [&] {
               bool ok = true;
               for (const fs::path& f : files)
                 ok = run({"ansilove", "-q", "-o", out_a / (f.filename().string() + ".png"), f}) && ok;
               return ok;
             }};
    const Ratio r = compare(ours, peer, std::max(3, reps / 2));
    print_row("--render-dir of " + std::to_string(files.size()) + " files / loop of ansilove", r, "<= 0.10",
              r.median <= 0.10);
  }

  // Where the outputs go: a RAM disk, where a sync costs nothing, shows the
  // work of the two programs; the disk adds the flushes that make each of
  // the editor's saves durable (ansilove makes none).
  const fs::path ram = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") / tmp.filename() : tmp;
  fs::create_directories(ram);
  std::vector<fs::path> places{ram};
  if (ram != tmp) places.push_back(tmp);

  // --render FILE against ansilove FILE, every file above 10 KB.
  for (const fs::path& where : places) {
    std::vector<double> ratios;
    double worst = 0;
    std::string worst_name;
    const std::string out_z = where / "z.png", out_a = where / "a.png";
    for (const fs::path& f : files) {
      if (fs::file_size(f) <= 10 * 1024) continue;
      const Ratio r = compare({nullptr, times(5, {zeb, "--render", f, out_z})},
                              {nullptr, times(5, {"ansilove", "-q", "-o", out_a, f})}, std::max(3, reps / 2));
      ratios.push_back(r.median);
      if (r.median > worst) worst = r.median, worst_name = f.filename().string();
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("--render FILE / ansilove FILE into %s, %zu files above 10 KB: ratio %.3f to %.3f, median %.3f\n",
                where.c_str(), ratios.size(), ratios.front(), ratios.back(), median(ratios));
    std::printf("%-58s %9s %9s  %6.3f              goal %-7s %s\n", ("  the worst: " + worst_name).c_str(), "", "",
                worst, "<= 0.10", worst <= 0.10 ? "met" : "NOT MET");
  }

  // Load and Save of a small file (File > Save by the mouse) against ansilove.
  for (const fs::path& where : places) {
    fs::path small = files.front();
    for (const fs::path& f : files)
      if (fs::file_size(f) < fs::file_size(small)) small = f;
    const fs::path pic = where / "small.ans", script = where / "save.script", out_a = where / "a.png";
    std::ofstream(script) << "to 52 8\npoll 30\nbuttons 1\npoll 40\nto 84 56\npoll 30\nbuttons 0\npoll 40\n";
    Job ours{[&] {
               fs::copy_file(small, pic, fs::copy_options::overwrite_existing);
               fs::permissions(pic, fs::perms::owner_read | fs::perms::owner_write);
             },
             times(5, {zeb, "--play", script, pic})};
    const Ratio r = compare(ours, {nullptr, times(5, {"ansilove", "-q", "-o", out_a, small})}, reps);
    print_row("load + Save of " + std::to_string(fs::file_size(small)) + " B (--play) on " + where.string() +
                  " / ansilove",
              r, "<= 0.15", r.median <= 0.15);
  }

  // Start-up.
  {
    const Ratio r = compare({nullptr, times(100, {zeb, "--version"})}, {nullptr, times(100, {"/bin/true"})}, reps);
    print_row("--version / /bin/true (100 runs each)", r, "<= 1.3", r.median <= 1.3);
  }

  // The optimiser on a RAM disk against cp -r.
  {
    const fs::path dir = ram / "opt", copy = ram / "copy";
    copy_files(files, dir, 10);
    const int n = static_cast<int>(files.size()) * 10;
    Job ours{[&] { remove_outputs(dir); }, [&] { return run({zeb, "--optimize", dir}); }};
    Job peer{[&] { fs::remove_all(copy); }, [&] { return run({"cp", "-r", dir, copy}); }};
    const Ratio r = compare(ours, peer, reps);
    print_row("--optimize of " + std::to_string(n) + " files on " + ram.parent_path().string() + " / cp -r", r,
              "<= 1.5", r.median <= 1.5);
    std::printf("%-58s %9.0f files a second; CPU %.0f ms against %.0f ms\n", "", n / (r.ours_ms / 1e3),
                r.ours_cpu_ms, r.peer_cpu_ms);
    fs::remove_all(copy);
    fs::remove_all(dir);
  }

  // Scaling: the README's xargs recipe with 8 processes against 1, first
  // runs, on the RAM disk and on the disk.
  for (const fs::path& where : {ram, tmp}) {
    const fs::path dir = where / "scale";
    const int copies = 10;
    copy_files(files, dir, copies);
    const int n = static_cast<int>(files.size()) * copies;
    auto xargs = [&](int p) {
      const int share = (n + 8 * 4 - 1) / (8 * 4);  // the same shares for both
      const std::string cmd = "cd " + test::shell_quote(dir.string()) +
                              " && find . -maxdepth 1 -iname '*.ans' -print0 | xargs -0 -P " + std::to_string(p) +
                              " -n " + std::to_string(share) + " " + test::shell_quote(zeb) + " --optimize";
      return Job{[&] { remove_outputs(dir); }, [cmd] { return run({"/bin/sh", "-c", cmd}); }};
    };
    Ratio r = compare(xargs(8), xargs(1), std::max(3, reps / 2));
    // The figure is how many times faster 8 processes are.
    const double speedup = 1 / r.median;
    std::printf("%-58s %9.2f %9.2f  %6.2fx (best %6.2fx)  goal >= 7x    %s%s\n",
                ("xargs -P 8 / -P 1, " + std::to_string(n) + " files on " + where.string()).c_str(), r.ours_ms,
                r.peer_ms, speedup, 1 / r.best, speedup >= 7 ? "met" : "NOT MET", r.ok ? "" : "  (a command failed)");
    // Equal CPU times mean the processes do not slow each other down: then
    // only the cores free on the machine (and the disk's flushes) limit it.
    std::printf("%-58s CPU %.0f ms against %.0f ms (%.2f); %.1f cores busy on average with 8\n", "",
                r.ours_cpu_ms, r.peer_cpu_ms, r.ours_cpu_ms / r.peer_cpu_ms, r.ours_cpu_ms / r.ours_ms);
    fs::remove_all(dir);
  }
  std::printf("load average after: %s (%ld cores)\n", loadavg().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  fs::remove_all(ram);
  fs::remove_all(tmp);
}
