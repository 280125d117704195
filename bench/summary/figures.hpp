#pragma once
// The figures that `scripts/bench.sh --summary` prints: each is a measured cost set against a
// baseline measured in the same run, so that the ratio holds on any machine.
//
// A figure lives in its own file of this folder and registers itself with RAVELIO_FIGURE; the
// program runs them in the order of their `rank` and prints one line each.
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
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

/// The thread's CPU time in nanoseconds: the time it ran, not counting the time other processes of
/// a loaded machine held its core.
inline double thread_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

/// Fastest of `repeats` runs of `body`, in nanoseconds per call of `body` (each run calls it
/// `calls` times). The fastest run is the steadiest figure on a shared machine.
template <class Body>
double fastest_ns(int repeats, int calls, Body&& body) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = thread_ns();
    for (int i = 0; i < calls; ++i) body();
    const double ns = (thread_ns() - t0) / calls;
    if (ns < best) best = ns;
  }
  return best;
}

/// The fastest runs of a measured body and its baseline, taken in turns so that both see the same
/// machine (a load that comes and goes would otherwise favour one of them): {measured, baseline}.
template <class Body, class Baseline>
std::pair<double, double> fastest_pair_ns(int repeats, int calls, Body&& body, Baseline&& baseline) {
  double best_body = 1e300, best_base = 1e300;
  for (int r = 0; r < repeats; ++r) {
    best_body = std::min(best_body, fastest_ns(1, calls, body));
    best_base = std::min(best_base, fastest_ns(1, calls, baseline));
  }
  return {best_body, best_base};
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
