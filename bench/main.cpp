// Runs every benchmark, or those named on the command line.
#include <cstdio>
#include <cstring>

#include "bench.h"

namespace bench {
namespace {
// Benchmarks enter a fixed table through add, and main runs those named as arguments, or the whole
// table without arguments.
struct Entry {
  const char* name;
  BenchFn fn;
};
Entry g_entries[64];
// Zero before dynamic initialisation begins, so static initialisers in other files can call add in
// whatever order they run.
int g_count = 0;
}  // namespace
bool add(const char* name, BenchFn fn) {
  if (g_count < 64) g_entries[g_count++] = {name, fn};
  return true;
}
}  // namespace bench

int main(int argc, char** argv) {
  for (int i = 0; i < bench::g_count; ++i) {
    bool wanted = argc < 2;
    for (int a = 1; a < argc; ++a)
      if (std::strcmp(argv[a], bench::g_entries[i].name) == 0) wanted = true;
    if (!wanted) continue;
    std::printf("== %s\n", bench::g_entries[i].name);
    bench::g_entries[i].fn();
    std::fflush(stdout);
  }
  return 0;
}
