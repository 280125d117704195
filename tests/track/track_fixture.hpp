#pragma once
// A real game scene with the track templates registered, and helpers to place copies on the track
// and to run frames at the fixed frame duration.
#include <string>

#include "core/game_scene_fixture.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

class TrackTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    load();
  }

  /// A copy of the template at `path`, at world `position`; its first frame runs at the next tick.
  engine::Object& place(const std::string& path, engine::Vec3 position) {
    const engine::Object* t = e->resources().load_template(path);
    if (!t) throw std::runtime_error("no template " + path);
    return e->instantiate(*t, position, engine::Quat{});
  }
  /// Runs `n` frames.
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->tick(kFrame);
  }
  /// Runs frames for at least `s` seconds (one frame more than s / frame, so float timers pass s).
  void seconds(float s) { frames(static_cast<int>(s / kFrame) + 1); }
  engine::Tweens& tweens() { return engine::tweens(*e); }
};
