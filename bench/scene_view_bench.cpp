// Rebuilding the browser's view of a scene of N drawn objects (meshes, lines, world texts and an
// overlay interface): the cost per build and per object, and allocations per build once warm.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "apps/web/scene_view.hpp"
#include "view_scene.hpp"

namespace {
using namespace engine;

void BM_SceneViewBuild(benchmark::State& state) {
  Engine e;
  const int n = int(state.range(0));
  bench_support::build_view_scene(e, n);
  web::SceneView view(e);
  view.build();
  view.build();
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) view.build();
  state.counters["allocs_per_build"] =
      double(bench_support::allocations() - before) / double(state.iterations());
  state.counters["ns_per_object"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneViewBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
