#pragma once
// A real game scene (with its hand rig) and the finish templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/finish_area.hpp"
#include "content/stone_stack.hpp"
#include "core/game_scene_fixture.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/money.hpp"
#include "finish/stone_stack.hpp"
#include "platform/pool.hpp"
#include "player/player_controller_sm.hpp"

class FinishSceneTest : public GameSceneTest {
 protected:
  using Object = engine::Object;

  /// Runs `frames` frames of kFrame seconds.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) e->tick(kFrame);
  }
  /// A copy of the template at `path` placed at `position` in the scene.
  Object& place(const char* path, engine::Vec3 position = {}) {
    Object* t = e->resources().load_template(path);
    if (!t) throw std::runtime_error(std::string("no template ") + path);
    Object& o = e->instantiate(*t);
    o.set_position(position);
    return o;
  }
  engine::Pool& pool() { return e->service<engine::Pool>(); }

  /// The scene's hand, from the hand rig.
  Ravelio::PlayerController::PlayerControllerSM& hand() {
    return *Ravelio::PlayerController::PlayerControllerSM::instance;
  }
};
