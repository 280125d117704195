#pragma once
// A real game scene with the finish templates, and a hand for the parts that reach the player.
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

  void TearDown() override {
    Ravelio::FinishSlotMultiplier::instance = {};
    Ravelio::PlayerController::PlayerControllerSM::instance = {};
  }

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

  /// The scene's hand (from the hand rig), given the two templates that the finish uses from it: the
  /// money burst and the floating money text (first child with an image).
  Ravelio::PlayerController::PlayerControllerSM& hand() {
    auto& h = *Ravelio::PlayerController::PlayerControllerSM::instance;
    if (!h.dollarBlastParticle) {
      auto burst = Object::make_template("DollarBlast");
      burst->add_component<engine::ParticleSystem>(1.0f);
      h.dollarBlastParticle = &e->resources().add_template("Tests/DollarBlast", std::move(burst));
    }
    if (!h.text_Money) {
      auto text = Object::make_template("TextMoney");
      text->add_component<engine::Text>("+0$");
      text->create_child("Icon").add_component<engine::Image>("dollar");
      h.text_Money = &e->resources().add_template("Tests/TextMoney", std::move(text));
    }
    return h;
  }
};
