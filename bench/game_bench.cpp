// The authored game's figures: loading a level, a whole level simulated with the autopilot,
// allocations in a steady frame, and the cost of a frame at 100 and 1,000 level objects. A frame of
// the densest level in mid-run, with the view, is in play_frame_bench.cpp.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "content/finish_area.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/stone_stack.hpp"
#include "game_session.hpp"
#include "level/level_editor.hpp"
#include "platform/physics.hpp"
#include "player/player_controller_sm.hpp"

namespace {
using namespace bench_support;
using Ravelio::Main::CORE;
using Ravelio::PlayerController::PlayerControllerSM;
namespace lvl = Ravelio::Tools::LevelEditor;

// A steady frame of the run: the hand runs and fires with nothing in reach (a track whose only piece,
// the hand-evolve gate the ground strip reaches for, lies far ahead), every effect pooled. Counts the
// heap allocations of those frames, which should be none.
void BM_SteadyRunFrame(benchmark::State& state) {
  const auto data = fresh_data("steady");
  store_bought_upgrades(data);
  Ravelio::Content::LevelSource none;
  none.folder = "NoLevels";  // the level manager builds nothing: the track is laid below
  Ravelio::Content::GameSession s(engine::EngineConfig{data, assets_dir(), 1},
                                  [&](engine::Engine& e) { Ravelio::Content::RegisterGame(e, none); });
  s.Restart();
  engine::Engine& e = s.engine();
  auto track = std::make_shared<lvl::LevelData>();
  track->levelObjects.push_back({});
  track->levelObjects.back().Object = Ravelio::Content::kHandEvolveGatePath;
  track->levelObjects.back().RootTransfrom.LocalPosition = {0, 0, 5000};
  auto* editor = e.find_first<lvl::LevelEditor>();
  editor->levelData = track;
  editor->LoadData();
  s.Step(kFrame);
  CORE::LEVELMANAGER->StartGame();
  for (int i = 0; i < 600; ++i) s.Step(kFrame);
  PlayerControllerSM::instance->moveSpeed = 0;  // firing on the spot: it never reaches the gate
  const std::size_t before = allocations();
  for (auto _ : state) s.Step(kFrame);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyRunFrame)->Unit(benchmark::kMicrosecond);

// Loading the game scene with the densest level: the scene, its managers, the hand rig, the level's
// objects and their set-up before the first frame.
void BM_LevelLoad(benchmark::State& state) {
  auto s = session(fresh_data("load"), assets_dir(), -1);
  for (auto _ : state) {
    s.Restart();
    s.Step(kFrame);
  }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// A whole level played by the autopilot from the start to its end, at 60 frames a second; the
// "sim_s" rate is simulated seconds per real second. The argument is the level's number (from 1),
// or -1 for the densest level.
void BM_WholeLevel(benchmark::State& state) {
  const auto data = fresh_data("whole");
  int index = 0;
  auto s = session(data, assets_dir(), state.range(0) < 0 ? -1 : int(state.range(0)) - 1, &index);
  s.UseAutopilot(1);
  double simulated = 0;
  for (auto _ : state) {
    start_level(s);
    simulated += play_level(s) * double(kFrame);
  }
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.SetLabel("level " + std::to_string(level_number(index)));
}
BENCHMARK(BM_WholeLevel)->Arg(1)->Arg(-1)->ArgName("level")->Unit(benchmark::kMillisecond);

// A frame with N level objects spread down a long track (gates, stacks, obstacles, strips, money),
// the hand held in mid-run; the counter gives the cost per object.
void BM_FrameAtObjects(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Ravelio::Content::GameSession s(engine::EngineConfig{fresh_data("objects"), assets_dir(), 1});
  s.Restart();
  s.Step(kFrame);
  engine::Engine& e = s.engine();
  const char* kinds[] = {Ravelio::Content::kFireRateGatePath, Ravelio::Content::kStoneStackPath,
                         Ravelio::Content::kSawObstaclePath,  Ravelio::Content::kSpeedModifierPath,
                         Ravelio::Content::kMoneyPath,        Ravelio::Content::kThornObstaclePath};
  auto data = std::make_shared<lvl::LevelData>();
  for (std::size_t i = 0; i < count; ++i) {
    lvl::LevelObject r;
    r.Object = kinds[i % 6];
    const engine::Object* t = e.resources().load_template(r.Object);
    if (t->child_count() > 0) r.ChildTransfrom = lvl::TransformInfo::of(t->child(0));
    r.RootTransfrom.LocalPosition = {float(int(i % 3) - 1) * 1.5f, 0, 10 + float(i) * 2};
    data->levelObjects.push_back(std::move(r));
  }
  auto* editor = e.find_first<lvl::LevelEditor>();
  editor->levelData = data;
  editor->LoadData();
  s.Step(kFrame);
  CORE::LEVELMANAGER->StartGame();
  for (int i = 0; i < 600; ++i) s.Step(kFrame);
  PlayerControllerSM::instance->moveSpeed = 0;
  for (int i = 0; i < 120; ++i) s.Step(kFrame);
  for (auto _ : state) s.Step(kFrame);
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameAtObjects)->Arg(100)->Arg(1000)->ArgName("objects")->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
