#pragma once
// A real game scene in a real engine, with its store and assets in fresh temp folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/ui_manager.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/feedback.hpp"
#include "platform/prefs.hpp"
#include "support/recorder.hpp"

class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;

  void SetUp() override {
    auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    data_dir = testing_support::temp_dir("data-" + name);
    assets_dir = testing_support::temp_dir("assets-" + name);
  }

  /// Writes values into the store file before the engine starts (a device with history).
  void store_before_start(const std::string& key, int value) {
    engine::KeyValueStore s(data_dir);
    s.set_int(key, value);
  }

  /// Makes the engine and registers the game; `register_templates` runs before the scene loads.
  engine::Engine& make_engine() {
    e = std::make_unique<engine::Engine>(engine::EngineConfig{data_dir, assets_dir, 1});
    return *e;
  }

  /// Loads the game scene; the first frame (before-first-frame steps) runs when `tick` is set.
  void load(Ravelio::Content::LevelSource source = {}, bool tick = true) {
    if (!e) make_engine();
    Ravelio::Content::RegisterGame(*e, source, scene);
    e->load_scene_now(Ravelio::Content::kGameScene);
    if (tick) e->tick(kFrame);
  }

  Ravelio::Main::GameData& data() { return *Ravelio::Main::CORE::DATA; }
  Ravelio::Main::LevelManager& levels() { return *Ravelio::Main::CORE::LEVELMANAGER; }
  Ravelio::Main::UIManager& ui() { return *Ravelio::Main::CORE::UI; }
  engine::KeyValueStore& store() { return engine::prefs(*e); }
  const std::vector<engine::AnalyticsEvent>& analytics() { return e->service<engine::Analytics>().events(); }
  std::size_t plays(const char* feedback) { return e->service<engine::FeedbackRecord>().count(feedback); }

  /// The tests of the hand's stones start from an empty hand; the authored game gives it one stone.
  Ravelio::Content::SceneOptions scene{.startingStone = false};
  engine::log::Capture log;  // the scene's warnings are read, not printed
  std::string data_dir, assets_dir;
  std::unique_ptr<engine::Engine> e;
};
