// Frame cost of the tween phase, and heap allocations per frame (counted by a replaced operator new).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "alloc_counter.hpp"
#include "float_tweens.hpp"
#include "platform/tween.hpp"

using namespace engine;

namespace {
constexpr int kTweens = 10000;

// On a shared machine the fastest of several repetitions is the steadiest figure: run with
// --benchmark_repetitions=10 and read the "_min" rows.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

using bench_scenes::Gauge;

// Runs the tween phase once per iteration; reports time per tween and allocations per frame.
template <class Body>
void run_frames(benchmark::State& state, Tweens& tw, int tweens_per_frame, Body&& before_frame) {
  tw.tween_phase(0.02f);  // first updates: start values read
  std::size_t allocations = 0;
  for (auto _ : state) {
    std::size_t before = bench_support::allocations();
    before_frame();
    tw.tween_phase(0.02f);
    allocations += bench_support::allocations() - before;
  }
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(tweens_per_frame),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// 10,000 endless float tweens of component values, one per component.
void BM_FloatTweens(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  bench_scenes::endless_float_tweens(e, kTweens);
  run_frames(state, tw, kTweens, [] {});
}
BENCHMARK(BM_FloatTweens)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// 10,000 endless world-position tweens of root objects.
void BM_PositionTweens(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  for (int i = 0; i < kTweens; ++i) {
    Object& o = e.create_object("o");
    tw.move(o, {static_cast<float>(i), 1, 2}, 1.5f).set_loops(kEndless, LoopType::Yoyo);
  }
  run_frames(state, tw, kTweens, [] {});
}
BENCHMARK(BM_PositionTweens)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// 10,000 world-position tweens of objects one level under a turned parent (inverse placement).
void BM_ChildPositionTweens(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  for (int i = 0; i < kTweens / 10; ++i) {
    Object& parent = e.create_object("parent");
    parent.set_euler_angles({0, 30, 0});
    for (int k = 0; k < 10; ++k)
      tw.move(parent.create_child("c"), {static_cast<float>(i), 1, 2}, 1.5f)
          .set_loops(kEndless, LoopType::Yoyo);
  }
  run_frames(state, tw, kTweens, [] {});
}
BENCHMARK(BM_ChildPositionTweens)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// 10,000 endless local rotations by the shortest way and beyond 360 degrees (half each).
void BM_RotationTweens(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  for (int i = 0; i < kTweens; ++i) {
    Object& o = e.create_object("o");
    tw.rotate(o, {0, 270, 0}, 1.5f, (i & 1) ? RotateMode::Shortest : RotateMode::Beyond360, Space::Local)
        .set_loops(kEndless, LoopType::Incremental);
  }
  run_frames(state, tw, kTweens, [] {});
}
BENCHMARK(BM_RotationTweens)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// 10,000 endless scale punches.
void BM_PunchTweens(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  for (int i = 0; i < kTweens; ++i) {
    Object& o = e.create_object("o");
    tw.punch_scale(o, {0.15f, 0.15f, 0.15f}, 0.2f, 10, 1).set_loops(kEndless);
  }
  run_frames(state, tw, kTweens, [] {});
}
BENCHMARK(BM_PunchTweens)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// Churn: every frame 1,000 one-frame tweens with a completion step finish and 1,000 new ones take
// their slots. Shows that reusing finished slots allocates nothing.
void BM_ReuseFinishedSlots(benchmark::State& state) {
  Engine e;
  Tweens& tw = tweens(e);
  std::vector<Gauge*> gauges;
  Object& o = e.create_object("o");
  for (int i = 0; i < 1000; ++i) gauges.push_back(&o.add_component<Gauge>());
  int completed = 0;
  auto start_all = [&] {
    for (Gauge* g : gauges)
      tw.to(
            *g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 1.0f, 0.02f)
          .on_complete([&completed] { ++completed; });
  };
  start_all();
  run_frames(state, tw, 1000, start_all);
  benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_ReuseFinishedSlots)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
}  // namespace

BENCHMARK_MAIN();
