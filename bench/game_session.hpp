#pragma once
// The authored game for benchmarks: a game session on the repository's assets with a fresh data
// folder, a level played by the autopilot, and the densest of the game's levels (the most components).
#include <filesystem>
#include <string>
#include <vector>

#include "content/game_scene.hpp"
#include "content/game_session.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/store_keys.hpp"
#include "core/tags.hpp"
#include "level/level_data.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/store.hpp"
#include "player/player_controller_sm.hpp"

namespace bench_support {

inline constexpr float kFrame = 1.0f / 60;

/// The assets folder of the source tree.
inline std::filesystem::path assets_dir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

/// A fresh data folder named `name` under the system's temp folder.
inline std::filesystem::path fresh_data(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("ravelio-bench-" + name);
  std::filesystem::remove_all(dir);
  return dir;
}

/// Stores the last upgrade levels, as a late player has them.
inline void store_bought_upgrades(const std::filesystem::path& data) {
  engine::KeyValueStore s(data);
  s.set_float(Ravelio::Main::StoreKeys::kFireRate, 0.5f);
  s.set_float(Ravelio::Main::StoreKeys::kFireRange, 17);
}

/// Levels are numbered from 1, as the game shows them; files and indices count from 0.
inline int level_number(int index) { return index + 1; }

/// Level `index` of the game's levels, whatever the stored progress.
inline Ravelio::Content::LevelSource level(int index) {
  Ravelio::Content::LevelSource source;
  source.customLevel = true;
  source.customLevelNo = index;
  return source;
}

/// The components under the scene's level root.
inline std::size_t components_of_level(engine::Engine& e) {
  const engine::Object* root = e.find("Level");
  return root ? root->get_components_in_children<engine::Component>(true).size() : 0;
}

/// The components of level `index` once the game scene has built it: what a frame's work grows
/// with (a record of the file can build one piece or a whole row of them).
inline std::size_t level_components(const std::filesystem::path& assets, int index) {
  engine::log::Capture quiet;  // the scene's start-up notes are not the point here
  engine::Engine e(engine::EngineConfig{fresh_data("count"), assets, 1});
  Ravelio::Content::RegisterGame(e, level(index));
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(kFrame);
  return components_of_level(e);
}

/// The index of the game's level that builds the most components.
inline int densest_level(engine::Engine& e) {
  int best = 0;
  std::size_t most = 0;
  const auto count = e.resources().list<Ravelio::Tools::LevelEditor::LevelData>("Levels").size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = level_components(e.config().assets_dir, int(i));
    if (n > most) most = n, best = int(i);
  }
  return best;
}

/// A session on `data` and the repository's assets whose game plays level `index` of the game's levels
/// (the densest when `index` is negative); `played`, when given, receives the index.
inline Ravelio::Content::GameSession session(const std::filesystem::path& data,
                                             const std::filesystem::path& assets, int index,
                                             int* played = nullptr) {
  return Ravelio::Content::GameSession(engine::EngineConfig{data, assets, 1}, [&](engine::Engine& e) {
    Ravelio::Content::RegisterGame(e);
    const int chosen = index < 0 ? densest_level(e) : index;
    if (played) *played = chosen;
    Ravelio::Content::RegisterGame(e, level(chosen));
  });
}

/// Loads the game scene, builds its level (its first frame) and starts it.
inline void start_level(Ravelio::Content::GameSession& s) {
  s.Restart();
  s.Step(kFrame);
  Ravelio::Main::CORE::LEVELMANAGER->StartGame();
}

/// Runs the started level with the autopilot until the hand is `fraction` of the way to the finish line;
/// then the input is left to the caller (the finger stays where it is).
inline void run_to(Ravelio::Content::GameSession& s, float fraction) {
  using Ravelio::PlayerController::PlayerControllerSM;
  const engine::Object* finish = nullptr;
  for (auto* c : s.engine().find_all<engine::Collider>())
    if (c->object().compare_tag(Ravelio::Main::Tags::kFinish)) finish = &c->object();
  const float goal = finish ? finish->position().z * fraction : 0;
  s.UseAutopilot(1);
  for (int i = 0; i < 60 * 300 && PlayerControllerSM::instance->object().position().z < goal; ++i)
    s.Step(kFrame);
  s.UseOutsideInput();
}

/// Plays the started level with the session's input until it has ended; returns the frames played.
inline int play_level(Ravelio::Content::GameSession& s) {
  using Ravelio::Main::CORE;
  using Ravelio::Main::GameStates;
  int frames = 0;
  for (;; ++frames) {
    const GameStates state = CORE::DATA->GameState();
    if (state == GameStates::Win || state == GameStates::Fail || frames > 60 * 600) return frames;
    s.Step(kFrame);
  }
}

}  // namespace bench_support
