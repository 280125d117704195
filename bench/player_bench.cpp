// The hand: one frame of the game scene while the hand runs and fires at a hand-evolve gate ahead, in
// shot-by-shot and in continuous fire, and one frame while it waits before a level with no gate yet;
// reports allocations per frame once effects are pooled.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.hpp"
#include "content/game_scene.hpp"
#include "content/hand_evolve_gate.hpp"
#include "core/core.hpp"
#include "core/level_manager.hpp"
#include "platform/engine.hpp"
#include "player/player_controller_sm.hpp"

namespace {
using Ravelio::PlayerController::PlayerControllerSM;

void BM_RunningHandFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "ravelio-bench-hand";
  std::filesystem::remove_all(dir);
  engine::Engine e(engine::EngineConfig{dir / "data", dir / "assets", 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(1.0f / 60);
  auto* gate = e.resources().load_template(Ravelio::Content::kHandEvolveGatePath);
  e.instantiate(*gate, engine::Vec3{0, 0, 12}, engine::Quat{});
  PlayerControllerSM& hand = *PlayerControllerSM::instance;
  hand.fireRate = state.range(0) == 0 ? 0.5f : 0.2f;
  hand.power = 1;
  Ravelio::Main::CORE::LEVELMANAGER->StartGame();
  for (int i = 0; i < 240; ++i) e.tick(1.0f / 60);  // effects warmed up in the pool
  hand.moveSpeed = 0;                               // stays in front of the gate for the whole measurement
  std::size_t before = bench_support::allocations();
  for (auto _ : state) e.tick(1.0f / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RunningHandFrame)->Arg(0)->Arg(1)->ArgName("continuous")->Unit(benchmark::kMicrosecond);

// The hand waits before the start with no hand-evolve gate in the scene: it looks for one every frame
// (to size the ground strip), which must cost no allocation.
void BM_HandWaitingForGatesFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "ravelio-bench-hand-waiting";
  std::filesystem::remove_all(dir);
  engine::Engine e(engine::EngineConfig{dir / "data", dir / "assets", 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  for (int i = 0; i < 60; ++i) e.tick(1.0f / 60);
  if (!PlayerControllerSM::instance || !PlayerControllerSM::instance->handGates.empty()) {
    state.SkipWithError("the scene must hold a hand and no hand-evolve gate");
    return;
  }
  std::size_t before = bench_support::allocations();
  for (auto _ : state) e.tick(1.0f / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandWaitingForGatesFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
