#pragma once
// The same frames of the game for the native benchmarks and the browser build's frame cost: the
// densest of the game's levels (the one that builds the most components), played by the autopilot half-way down its track with the late-game
// upgrades, then the hand held in place there, so that every frame after the set-up is a mid-run
// frame (beams firing, pieces in reach) and runs the same in every build.
#include <filesystem>
#include <string>

#include "bench/game_session.hpp"
#include "platform/engine.hpp"

namespace bench_support {

class GameFrames {
 public:
  static constexpr float kFrame = bench_support::kFrame;

  /// `data_dir` is emptied first.
  GameFrames(const std::filesystem::path& data_dir, const std::filesystem::path& assets_dir)
      : engine_(config(data_dir, assets_dir)) {
    Ravelio::Content::RegisterGame(engine_);
    level_ = densest_level(engine_);
    Ravelio::Content::RegisterGame(engine_, bench_support::level(level_));
    engine_.load_scene_now(Ravelio::Content::kGameScene);
    engine_.tick(kFrame);
    Ravelio::Main::CORE::LEVELMANAGER->StartGame();
    run_to(engine_, 0.5f);
    Ravelio::PlayerController::PlayerControllerSM::instance->moveSpeed = 0;
    for (int i = 0; i < 240; ++i) engine_.tick(kFrame);  // pooled effects warmed up
  }
  void tick() { engine_.tick(kFrame); }
  [[nodiscard]] engine::Engine& engine() { return engine_; }
  /// The level played (its index among the game's level files; level_number() numbers it from 1).
  [[nodiscard]] int level() const { return level_; }
  /// Objects of the level.
  [[nodiscard]] std::size_t objects() { return engine_.find("Level")->child_count(); }
  /// Components of the level's objects.
  [[nodiscard]] std::size_t components() { return components_of_level(engine_); }

 private:
  static engine::EngineConfig config(const std::filesystem::path& data, const std::filesystem::path& assets) {
    std::filesystem::remove_all(data);
    store_bought_upgrades(data);
    return engine::EngineConfig{data, assets, 1};
  }
  engine::Engine engine_;
  int level_ = 0;
};

}  // namespace bench_support
