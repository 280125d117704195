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
      : session_(session(prepared(data_dir), assets_dir, -1, &level_)) {
    start_level(session_);
    run_to(session_, 0.5f);
    Ravelio::PlayerController::PlayerControllerSM::instance->moveSpeed = 0;
    for (int i = 0; i < 240; ++i) tick();  // pooled effects warmed up
  }
  void tick() { session_.Step(kFrame); }
  [[nodiscard]] engine::Engine& engine() { return session_.engine(); }
  /// The level played (its index among the game's level files; level_number() numbers it from 1).
  [[nodiscard]] int level() const { return level_; }
  /// Objects of the level.
  [[nodiscard]] std::size_t objects() { return engine().find("Level")->child_count(); }
  /// Components of the level's objects.
  [[nodiscard]] std::size_t components() { return components_of_level(engine()); }

 private:
  static const std::filesystem::path& prepared(const std::filesystem::path& data) {
    std::filesystem::remove_all(data);
    store_bought_upgrades(data);
    return data;
  }
  int level_ = 0;  // set while the session registers the game
  Ravelio::Content::GameSession session_;
};

}  // namespace bench_support
