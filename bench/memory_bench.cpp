// Peak memory of the command-line game over 20 levels in a row played by the autopilot, with the
// scene loaded anew for each level as the game does. A program of its own, so that the peak is this
// run's alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "core/ui_manager.hpp"
#include "game_session.hpp"

namespace {
using namespace bench_support;
using Ravelio::Main::CORE;

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_TwentyLevelsPeakMemory(benchmark::State& state) {
  const double at_start = peak_rss_mib();
  for (auto _ : state) {
    Ravelio::Content::GameSession s(engine::EngineConfig{fresh_data("memory"), assets_dir(), 1});
    s.UseAutopilot(1);
    for (int n = 0; n < 20; ++n) {
      start_level(s);
      play_level(s);
      if (CORE::DATA->GameState() == Ravelio::Main::GameStates::Win) CORE::DATA->SaveMoneyWithBonus(0);
    }
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.counters["before_MiB"] = at_start;
}
BENCHMARK(BM_TwentyLevelsPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
