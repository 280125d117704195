#pragma once
// A real engine with the authored obstacle templates registered, a "Level" parent a little off the
// origin (so that world and local values differ), and time advanced in fixed frames.
#include <gtest/gtest.h>

#include <string>

#include "content/obstacle_templates.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/tween.hpp"
#include "support/temp_dir.hpp"

namespace obstacle_test {

class ObstacleFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;

  ObstacleFixture()
      : dir_(testing_support::temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        e(engine::EngineConfig{dir_ + "/data", dir_ + "/assets", 1}) {
    Ravelio::Tools::LevelEditor::register_level_data_loader(e.resources());
    Ravelio::Content::RegisterObstacleTemplates(e.resources());
    level = &e.create_object("Level");
    level->set_position({0.5f, 2, 10});
  }

  /// A copy of the registered template at `path`, under the level parent at local `position`.
  engine::Object& place(const char* path, engine::Vec3 position = {}) {
    const engine::Object* t = e.resources().load_template(path);
    if (!t) throw std::runtime_error(std::string("no template ") + path);
    engine::Object& copy = e.instantiate(*t, level);
    copy.set_local_position(position);
    return copy;
  }

  /// Runs frames of kFrame until `seconds` have passed (the first one runs the set-up steps).
  void run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) e.tick(kFrame);
  }

  engine::Tweens& tweens() { return engine::tweens(e); }

  engine::log::Capture log;
  std::string dir_;
  engine::Engine e;
  engine::Object* level = nullptr;
};

}  // namespace obstacle_test
