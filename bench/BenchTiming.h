#pragma once
// The mean time of a benchmark body.  Any thread.
#include <chrono>

namespace bench {

// Milliseconds per run of `body`, after one run to warm up.
template <typename F>
double MillisecondsPerRun(int runs, F&& body) {
  body();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace bench
