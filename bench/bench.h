// A tiny benchmark registry: each benchmark prints its own figures.
#pragma once
#include <chrono>
#include <ctime>

namespace bench {

using BenchFn = void (*)();
bool add(const char* name, BenchFn fn);

// CPU time used by this process so far, in seconds.
inline double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double wall_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench

#define ZEB_BENCH(name)                                     \
  static void bench_##name();                               \
  static const bool bench_reg_##name = bench::add(#name, bench_##name); \
  static void bench_##name()
