// How much CPU a scripted run spends per thousand input queries while the
// user does nothing: the cost of one idle turn of the main loop.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench.h"
#include "app/app.h"
#include "pc/machine.h"

ZEB_BENCH(idle_queries) {
  const long polls = 2000000;
  std::string path = "/tmp/zeb_idle_bench.txt";
  std::ofstream(path) << "poll " << polls << "\n";
  std::string a0 = "zeb", a1 = "--play";
  char* argv[] = {a0.data(), a1.data(), path.data(), nullptr};
  double c0 = bench::cpu_seconds();
  zeb_main(3, argv);
  double c1 = bench::cpu_seconds();
  double per_k = (c1 - c0) / static_cast<double>(pc::machine.queries) * 1000.0;
  std::printf("queries: %llu\nCPU: %.3f s\nCPU per 1000 queries: %.3f us\n",
              static_cast<unsigned long long>(pc::machine.queries), c1 - c0, per_k * 1e6);
}
