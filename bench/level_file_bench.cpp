// Level files of 10,000 and 100,000 multiplier gates (written once into a temp folder): reading the
// file into level data, the level designers' check of every record in the game scene (what
// `ravelio validate` does), and building the level in the game scene from its data. Each should grow
// with the file's size alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "content/game_scene.hpp"
#include "content/multiplier_gates.hpp"
#include "level/level_check.hpp"
#include "level/level_data.hpp"
#include "platform/data_file.hpp"
#include "platform/engine.hpp"
#include "track/multiplier_gate.hpp"

namespace {

namespace fs = std::filesystem;
namespace lvl = Ravelio::Tools::LevelEditor;
using Ravelio::Gameplay::Gate::MultiplierGate;
using Ravelio::Gameplay::Gate::PowerType;

constexpr float kFrame = 1.0f / 60;

fs::path repo_assets() { return RAVELIO_ASSETS_DIR; }

/// The generated folders, removed when the program ends.
struct Generated {
  std::map<int, fs::path> dirs;
  ~Generated() {
    std::error_code ec;
    for (const auto& [gates, dir] : dirs) fs::remove_all(dir, ec);
  }
};

/// A copy of the game's assets whose only level, "Levels/Level 0", holds `gates` gates of varied
/// values in two lanes, written by the game's own level writer; made once per size.
const fs::path& assets_with_gates(int gates) {
  static Generated made;
  auto [it, added] = made.dirs.try_emplace(gates);
  if (!added) return it->second;
  const fs::path dir = fs::temp_directory_path() /
                       ("ravelio-level-bench-" + std::to_string(::getpid()) + "-" + std::to_string(gates));
  fs::remove_all(dir);
  fs::copy(repo_assets(), dir, fs::copy_options::recursive);
  fs::remove_all(dir / "Levels");
  fs::create_directories(dir / "Levels");
  lvl::LevelData data;
  data.levelObjects.reserve(static_cast<std::size_t>(gates));
  for (int i = 0; i < gates; ++i) {
    MultiplierGate::ParameterData p;
    p.Type = i % 2 ? PowerType::RANGE : PowerType::FIRERATE;
    p.FireRate = static_cast<float>(i % 40 - 10);
    p.Range = static_cast<float>(i % 25 - 5);
    p.canMove = i % 3 == 0;
    p.MoveAmount = 1.5f;
    p.MoveTime = 1;
    lvl::LevelObject record;
    record.Object = i % 2 ? Ravelio::Content::kRangeGatePath : Ravelio::Content::kFireRateGatePath;
    record.ParametersJSON = engine::json::write(p);
    record.RootTransfrom.LocalPosition = {i % 2 ? 1.5f : -1.5f, 0, 15.0f + 2.0f * static_cast<float>(i)};
    record.ChildTransfrom.LocalScale = {1, 1.2f, 1};
    data.levelObjects.push_back(std::move(record));
  }
  lvl::save_level_data_file(data, dir / "Levels" / "Level 0.json");
  it->second = dir;
  return it->second;
}

fs::path level_file(int gates) { return assets_with_gates(gates) / "Levels" / "Level 0.json"; }

void set_file_counters(benchmark::State& state, int gates) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(level_file(gates))));
  state.SetItemsProcessed(state.iterations() * gates);
}

// The file read whole and turned into level data, as the game reads a level.
void BM_ReadLevelFile(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const fs::path file = level_file(gates);
  for (auto _ : state) {
    auto data = lvl::read_level_data(engine::read_data_file(file), file.string());
    if (data->error || data->levelObjects.size() != static_cast<std::size_t>(gates))
      state.SkipWithError("bad file");
    benchmark::DoNotOptimize(data);
  }
  set_file_counters(state, gates);
}
BENCHMARK(BM_ReadLevelFile)->Arg(10000)->Arg(100000)->ArgName("gates")->Unit(benchmark::kMillisecond);

// Every record checked in the game scene, as `ravelio validate` does: a copy of its template given
// its parameters, then destroyed.
void BM_CheckLevelFile(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const fs::path& assets = assets_with_gates(gates);
  const std::string text = engine::read_data_file(level_file(gates));
  engine::Engine e({assets / "data", assets, 1});
  Ravelio::Content::LevelSource none;
  none.type = Ravelio::Main::LevelListTypes::TemplateList;
  Ravelio::Content::RegisterGame(e, none);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(0);
  engine::Object& parent = e.create_object("LevelCheck");
  for (auto _ : state) {
    const auto faults = lvl::CheckLevelText(parent, text, "Level 0.json");
    if (!faults.empty()) state.SkipWithError(faults.front().what());
  }
  set_file_counters(state, gates);
}
BENCHMARK(BM_CheckLevelFile)->Arg(10000)->Arg(100000)->ArgName("gates")->Unit(benchmark::kMillisecond);

// The game scene loaded with the level (its data read once, then kept by the resources) and its
// first frame: every gate copied, given its parameters and set up; the previous scene's are unloaded.
void BM_BuildLevelFromFile(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const fs::path& assets = assets_with_gates(gates);
  engine::Engine e({assets / "data", assets, 1});
  Ravelio::Content::LevelSource source;
  source.customLevel = true;
  Ravelio::Content::RegisterGame(e, source);
  for (auto _ : state) {
    e.load_scene_now(Ravelio::Content::kGameScene);
    e.tick(kFrame);
  }
  if (e.find_all<MultiplierGate>().size() != static_cast<std::size_t>(gates))
    state.SkipWithError("level not built");
  set_file_counters(state, gates);
}
BENCHMARK(BM_BuildLevelFromFile)->Arg(10000)->Arg(100000)->ArgName("gates")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
