// Frame cost and allocations of the game scene with track objects at work: swinging gates under fire,
// and battery stations that spawn and send pieces to a hand-evolve gate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "alloc_counter.hpp"
#include "content/battery_stations.hpp"
#include "content/game_scene.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/multiplier_gates.hpp"
#include "platform/engine.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;

// The caller's `e` owns the engine, and the returned reference is valid only while that pointer
// holds it, so the owner has to outlive every object pointer taken from the scene. The folder is
// emptied before the engine is built, so files left there by an earlier run don't carry over.
Engine& MakeScene(std::unique_ptr<Engine>& e, const char* name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  e = std::make_unique<Engine>(EngineConfig{dir / "data", dir / "assets", 1});
  Ravelio::Content::RegisterGame(*e);
  e->load_scene_now(Ravelio::Content::kGameScene);
  e->tick(kFrame);
  return *e;
}

// `path` must name a template that loads, since the result is dereferenced at once.
Object& Place(Engine& e, const char* path, Vec3 at) {
  return e.instantiate(*e.resources().load_template(path), at, Quat{});
}

// 30 swinging, bobbing gates, each hit every N frames (0: never): texts, colours, punches, fill tweens.
void BM_GatesUnderFire(benchmark::State& state) {
  std::unique_ptr<Engine> owner;
  Engine& e = MakeScene(owner, "ravelio-bench-gates");
  std::vector<Ravelio::Gameplay::Gate::MultiplierGate*> gates;
  const char* paths[] = {Ravelio::Content::kFireRateGatePath, Ravelio::Content::kRangeGatePath,
                         Ravelio::Content::kMultiDamageGatePath};
  for (int i = 0; i < 30; ++i) {
    // Three lanes, one kind of gate per lane, 4 units apart along z: i = 4 gives the range gate at
    // x = 0, z = 36, and the last gate stands at z = 136.
    auto* g =
        Place(e, paths[i % 3], {static_cast<float>(i % 3) * 3 - 3, 0, 20.0f + static_cast<float>(i) * 4})
            .get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
    g->LoadParameters(R"({"canMove": true, "MoveAmount": 1, "MoveTime": 0.7})");
    gates.push_back(g);
  }
  std::uint64_t frame = 0;
  auto step = [&] {
    ++frame;
    // The test for 0 comes first, so the remainder is never taken by zero.
    if (state.range(0) > 0 && frame % static_cast<std::uint64_t>(state.range(0)) == 0)
      for (auto* g : gates) g->UpdateGate(1);
    e.tick(kFrame);
  };
  // Two seconds of game time pass uncounted. `frame` runs on into the measured loop, so with 12
  // the hits keep their rhythm: ten before counting starts, the next on frame 132.
  for (int i = 0; i < 120; ++i) step();
  std::size_t before = bench_support::allocations();
  for (auto _ : state) step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GatesUnderFire)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);

// 10 stations kept charged: drain, bar, spawning cycles, pieces in flight to a gate far ahead.
void BM_StationsSpawning(benchmark::State& state) {
  std::unique_ptr<Engine> owner;
  Engine& e = MakeScene(owner, "ravelio-bench-stations");
  // The stations stand at z = 20 to 74, over 300 units short of this gate.
  Place(e, Ravelio::Content::kHandEvolveGatePath, {0, 0, 400});
  std::vector<Ravelio::BatteryController*> stations;
  for (int i = 0; i < 10; ++i)
    stations.push_back(
        Place(e, Ravelio::Content::kBatteryStationPath, {3, 0, 20.0f + static_cast<float>(i) * 6})
            .get_component<Ravelio::BatteryController>());
  auto step = [&] {
    for (auto* s : stations) s->CreateBattery(2);
    e.tick(kFrame);
  };
  // Five seconds of game time, with every station charged before each tick just as in the measured
  // loop.
  for (int i = 0; i < 300; ++i) step();
  std::size_t before = bench_support::allocations();
  for (auto _ : state) step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StationsSpawning)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
