#pragma once
// The figures that `scripts/bench.sh --summary` prints: each is a measured cost set against a
// baseline measured in the same run, so that the ratio holds on any machine.
//
// A figure lives in its own file of this folder and registers itself with RAVELIO_FIGURE; the
// program runs them in the order of their `rank` and prints one line each.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace summary {

struct Result {
  double value = 0;     ///< the measured cost, in `unit`
  double baseline = 0;  ///< the baseline's cost, in the same unit (0: no baseline, value shown alone)
  std::string unit;     ///< "ns/object", ...
  std::string baseline_name;
  double goal = 0;  ///< the ratio (value / baseline) to stay under; 0: no goal
  std::string note;
};

struct Figure {
  int rank = 0;
  std::string name;
  std::function<std::vector<Result>()> measure;
};

std::vector<Figure>& figures();

struct Register {
  Register(int rank, std::string name, std::function<std::vector<Result>()> measure) {
    figures().push_back({rank, std::move(name), std::move(measure)});
  }
};

/// Fastest of `repeats` runs of `body`, in nanoseconds per call of `body` (each run calls it
/// `calls` times). The fastest run is the steadiest figure on a shared machine.
template <class Body>
double fastest_ns(int repeats, int calls, Body&& body) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) body();
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
    if (ns < best) best = ns;
  }
  return best;
}

/// Keeps the compiler from dropping a computed value.
template <class T>
inline void keep(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace summary

#define RAVELIO_FIGURE_CAT2(a, b) a##b
#define RAVELIO_FIGURE_CAT(a, b) RAVELIO_FIGURE_CAT2(a, b)
/// RAVELIO_FIGURE(rank, "name") { return {Result{...}}; }
#define RAVELIO_FIGURE(rank, name)                                               \
  static std::vector<::summary::Result> RAVELIO_FIGURE_CAT(figure_, __LINE__)(); \
  static ::summary::Register RAVELIO_FIGURE_CAT(figure_reg_, __LINE__)(          \
      rank, name, RAVELIO_FIGURE_CAT(figure_, __LINE__));                        \
  static std::vector<::summary::Result> RAVELIO_FIGURE_CAT(figure_, __LINE__)()
