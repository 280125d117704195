// Frame cost of the engine core, the cost of copying templates and of recording a feedback play.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.hpp"
#include "content/game_scene.hpp"
#include "platform/engine.hpp"
#include "platform/feedback.hpp"

using namespace engine;

namespace {
class Idle : public Component {
  ENGINE_COMPONENT(Idle)
 public:
  void on_update() override {}
};

class Linked : public Component {
  ENGINE_COMPONENT(Linked)
 public:
  Ref<Object> a, b;
  float value = 1;
  void visit_refs(RefVisitor& v) override { v.all(a, b); }
};

// One tick over N components whose frame hooks do nothing (one physics step per tick).
void BM_TickIdleComponents(benchmark::State& state) {
  Engine e;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n / 10; ++i) {
    auto& o = e.create_object("o");
    for (int k = 0; k < 10; ++k) o.add_component<Idle>();
  }
  e.tick(0.02f);
  for (auto _ : state) e.tick(0.02f);
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickIdleComponents)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Copying a 50-object template with 100 components whose references point inside the tree.
void BM_InstantiateTemplate(benchmark::State& state) {
  Engine e;
  auto tpl = Object::make_template("Level piece");
  std::vector<Object*> objs{tpl.get()};
  for (int i = 1; i < 50; ++i)
    objs.push_back(&objs[static_cast<std::size_t>((i - 1) / 3)]->create_child("part"));
  for (int i = 0; i < 100; ++i) {
    auto& l = objs[static_cast<std::size_t>(i % 50)]->add_component<Linked>();
    l.a = objs[static_cast<std::size_t>((i * 7) % 50)];
    l.b = objs[static_cast<std::size_t>((i * 13) % 50)];
  }
  for (auto _ : state) {
    Object& copy = e.instantiate(*tpl);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    e.destroy_immediate(copy);
    e.tick(0.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// One frame of the game scene while its level waits for the start; reports allocations per frame.
void BM_GameSceneFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "ravelio-bench-scene";
  std::filesystem::remove_all(dir);
  Engine e(EngineConfig{dir / "data", dir / "assets", 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  for (int i = 0; i < 60; ++i) e.tick(1.0f / 60);
  std::size_t before = bench_support::allocations();
  for (auto _ : state) e.tick(1.0f / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

// One play added to a full feedback record (the oldest one gives way); reports allocations per play.
void BM_FeedbackRecordAddWhenFull(benchmark::State& state) {
  Engine e;
  auto& record = e.service<FeedbackRecord>();
  std::uint64_t frame = 0;
  for (; frame < FeedbackRecord::kCapacity; ++frame) record.add("Rigid", frame, 0);
  std::size_t before = bench_support::allocations();
  for (auto _ : state) record.add("Rigid", ++frame, 0);
  state.counters["allocs_per_play"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FeedbackRecordAddWhenFull)->Unit(benchmark::kNanosecond);
}  // namespace

BENCHMARK_MAIN();
