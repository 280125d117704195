// Prints the engine's cost figures, each as a ratio against a baseline measured in the same run.
// Usage: bench_summary [NAME-SUBSTRING...]   (only the figures whose name contains one of them)
//
// Each figure is measured in a process of its own (a fork), so that none inherits what an earlier
// one left behind (a heap that held a hundred thousand objects, their handle slots): a figure reads
// the same alone and in the whole summary.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "figures.hpp"

namespace summary {
std::vector<Figure>& figures() {
  static std::vector<Figure> list;
  return list;
}
}  // namespace summary

int main(int argc, char** argv) {
  auto list = summary::figures();
  std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.rank < b.rank; });
  int missed = 0;
  for (const auto& f : list) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted = wanted || f.name.find(argv[i]) != std::string::npos;
    if (!wanted) continue;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
      std::perror("bench_summary: fork");
      return 1;
    }
    if (child > 0) {
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_summary: figure \"%s\" failed\n", f.name.c_str());
        return 1;
      }
      continue;
    }
    for (const auto& r : f.measure()) {
      std::printf("%-44s %10.2f %-12s", (f.name + (r.note.empty() ? "" : " (" + r.note + ")")).c_str(),
                  r.value, r.unit.c_str());
      if (r.baseline > 0) {
        double ratio = r.value / r.baseline;
        std::printf("  %6.2fx %s (%.2f)", ratio, r.baseline_name.c_str(), r.baseline);
        if (r.goal > 0) {
          bool met = ratio <= r.goal;
          missed += met ? 0 : 1;
          std::printf("  goal <= %.2fx: %s", r.goal, met ? "met" : "MISSED");
        }
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    std::_Exit(0);  // the figure's process ends here, its objects left to the system
  }
  return 0;
}
