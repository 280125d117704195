#pragma once
// The same frames of the game scene for the native benchmarks and the browser build's frame cost:
// the game scene loaded, waited on for half a second, its level started, then one frame per tick
// at 60 frames per second.
#include <filesystem>

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/level_manager.hpp"
#include "platform/engine.hpp"

namespace bench_support {

class GameFrames {
 public:
  static constexpr float kFrame = 1.0f / 60;

  GameFrames(const std::filesystem::path& data_dir, const std::filesystem::path& assets_dir)
      : engine_(engine::EngineConfig{data_dir, assets_dir, 1}) {
    Ravelio::Content::RegisterGame(engine_);
    engine_.load_scene_now(Ravelio::Content::kGameScene);
    for (int i = 0; i < 30; ++i) engine_.tick(kFrame);
    if (Ravelio::Main::CORE::LEVELMANAGER) Ravelio::Main::CORE::LEVELMANAGER->StartGame();
  }
  void tick() { engine_.tick(kFrame); }
  [[nodiscard]] engine::Engine& engine() { return engine_; }

 private:
  engine::Engine engine_;
};

}  // namespace bench_support
