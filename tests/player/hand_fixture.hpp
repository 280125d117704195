#pragma once
// The game scene with its hand rig, plus helpers to place hand-evolve gates, put stones on the hand
// and advance frames.
#include <stdexcept>
#include <string>

#include "content/hand_evolve_gate.hpp"
#include "content/hand_rig.hpp"
#include "core/game_scene_fixture.hpp"
#include "platform/animation.hpp"
#include "platform/store.hpp"
#include "player/hand_controller.hpp"
#include "player/hand_stone_controller.hpp"
#include "player/player_controller_sm.hpp"

class HandTest : public GameSceneTest {
 protected:
  using Hand = Ravelio::PlayerController::PlayerControllerSM;
  using Stone = Ravelio::PlayerController::HandStoneController;
  using Gate = Ravelio::HandController;

  /// A float in the store file before the engine starts.
  void store_float_before_start(const std::string& key, float value) {
    engine::KeyValueStore s(data_dir);
    s.set_float(key, value);
  }

  Hand& hand() { return *Hand::instance; }
  engine::Object& model(int level) { return *hand().handObjects.at(std::size_t(level)); }
  engine::Animator& animator(int level) { return *model(level).get_component<engine::Animator>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e->tick(kFrame);
  }

  /// A copy of the template at `path` placed at a world position.
  engine::Object& place(const char* path, engine::Vec3 at) {
    auto* tpl = e->resources().load_template(path);
    if (!tpl) throw std::runtime_error(std::string("no template ") + path);
    return e->instantiate(*tpl, at, engine::Quat{});
  }

  /// A copy of the gate template at world z (and level), in the scene.
  Gate& add_gate(float z, int level = 0) {
    auto* tpl = e->resources().load_template(Ravelio::Content::kHandEvolveGatePath);
    auto& gate = *e->instantiate(*tpl, engine::Vec3{0, 0, z}, engine::Quat{}).get_component<Gate>();
    gate.level = level;
    return gate;
  }

  /// A stone of `level` in slot `slot` of the model in use, appended to the hand's stones.
  Stone& add_stone(std::size_t slot, int level) {
    engine::Object& o = hand().stoneSlots.at(slot)->create_child("Stone");
    auto& stone = o.add_component<Stone>();
    stone.stoneLevel = level;
    hand().stones.emplace_back(&stone);
    return stone;
  }

  /// Starts the level and runs the frame in which the hand leaves Idle.
  void start_run() {
    levels().StartGame();
    e->tick(kFrame);
  }
};
