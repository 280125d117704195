// A frame of the game scene in play, on the level that builds the most components, half-way down its
// track (the frames the browser build's frame cost also measures): the engine's tick, the rebuild of
// the browser's view of the scene after it, and the two together, a whole frame of the page before
// it draws. Allocations per frame are counted for each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "alloc_counter.hpp"
#include "apps/web/scene_view.hpp"
#include "game_frames.hpp"
#include "platform/log.hpp"

namespace {
std::filesystem::path data(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("ravelio-bench-play-") + name);
}

void report(benchmark::State& state, bench_support::GameFrames& game, std::size_t allocations_before) {
  state.counters["allocs_per_frame"] =
      double(bench_support::allocations() - allocations_before) / double(state.iterations());
  state.SetLabel("level " + std::to_string(bench_support::level_number(game.level())) + ", " +
                 std::to_string(game.objects()) + " objects, " + std::to_string(game.components()) +
                 " components");
}

void BM_MidRunTick(benchmark::State& state) {
  engine::log::Capture quiet;
  bench_support::GameFrames game(data("tick"), RAVELIO_ASSETS_DIR);
  for (int i = 0; i < 120; ++i) game.tick();
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) game.tick();
  report(state, game, before);
}
BENCHMARK(BM_MidRunTick)->Unit(benchmark::kMicrosecond);

// The view alone: the tick that comes before each rebuild is not timed.
void BM_MidRunView(benchmark::State& state) {
  engine::log::Capture quiet;
  bench_support::GameFrames game(data("view"), RAVELIO_ASSETS_DIR);
  web::SceneView view(game.engine());
  for (int i = 0; i < 120; ++i) game.tick(), view.build();
  std::size_t ticking = 0;
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t at = bench_support::allocations();
    game.tick();
    ticking += bench_support::allocations() - at;
    state.ResumeTiming();
    view.build();
  }
  report(state, game, before + ticking);
}
BENCHMARK(BM_MidRunView)->Unit(benchmark::kMicrosecond);

void BM_MidRunFrame(benchmark::State& state) {
  engine::log::Capture quiet;
  bench_support::GameFrames game(data("frame"), RAVELIO_ASSETS_DIR);
  web::SceneView view(game.engine());
  for (int i = 0; i < 120; ++i) game.tick(), view.build();
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) {
    game.tick();
    view.build();
  }
  report(state, game, before);
}
BENCHMARK(BM_MidRunFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
