// A frame of the game scene in play (the frames the browser build's frame cost also measures).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.hpp"
#include "game_frames.hpp"
#include "platform/log.hpp"

namespace {
void BM_GamePlayFrame(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "ravelio-bench-play";
  std::filesystem::remove_all(data);
  engine::log::Capture quiet;
  bench_support::GameFrames game(data, RAVELIO_ASSETS_DIR);
  for (int i = 0; i < 120; ++i) game.tick();
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) game.tick();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
