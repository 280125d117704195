/*
 * Registers the particle effects of the stone stack, then assembles the stack itself as a
 * template. The effects must be added first, because BuildStoneStack looks them up by path while
 * it fills the component's lists. Both steps derive the paths from the same helpers, so a level's
 * effect is found under the name it was added with. The StoneStack component on the root receives
 * its default data and references to the models, lock pieces and progress bar.
 */
#include "content/stone_stack.hpp"

#include <string>

#include "content/ui_parts.hpp"
#include "core/tags.hpp"
#include "finish/stone_stack.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;

constexpr int kLockPieces = 7;
constexpr float kModelScale = 4;  // the scale a model settles at after a level-up

std::string hit_path(int level) { return "Effects/StoneHit" + std::to_string(level); }
std::string level_up_path(int level) { return "Effects/StoneLevelUp" + std::to_string(level); }
constexpr const char* kToHandPath = "Effects/StoneToHand";

std::unique_ptr<Object> effect(std::string name, float seconds) {
  auto root = Object::make_template(std::move(name));
  root->add_component<engine::ParticleSystem>(seconds);
  return root;
}

Object& stone_model(Object& holder, std::string name, std::string mesh) {
  Object& model = holder.create_child(std::move(name));
  model.set_local_scale({kModelScale, kModelScale, kModelScale});
  // Its drawn bounds are its volume's: the stone's size where a front end draws it as a box.
  model.add_component<engine::MeshRenderer>(std::move(mesh)).set_local_bounds({{}, {0.15f, 0.15f, 0.15f}});
  model.set_tag(Main::Tags::kStone);
  // The collider takes full sizes where the bounds above take half: 0.3 and 0.15 describe the same
  // cube, which at scale 4 is 1.2 units wide.
  model.add_component<engine::BoxCollider>(engine::Vec3{0.3f, 0.3f, 0.3f}).set_trigger(true);
  return model;
}

Object* effect_template(const engine::Resources& resources, const std::string& path) {
  return resources.load_template(path);
}
}  // namespace

std::unique_ptr<Object> BuildStoneStack(const engine::Resources& resources) {
  auto root = Object::make_template("StoneStack");
  auto& stack = root->add_component<StoneStack>();
  stack.Data = {2, 3, StoneType::VeryLow};

  Object& holder = root->create_child("Holder");
  holder.set_local_position({0, 0.9f, 0});
  stack.crackedStone = &stone_model(holder, "Cracked", "stone_cracked");
  // Each pass adds one entry to all three lists, so index i means level i in each of them; keep
  // the pushes together.
  for (int level = 0; level < StoneStack::kStoneLevels; ++level) {
    Object& model = stone_model(holder, "Stone" + std::to_string(level), "stone_" + std::to_string(level));
    model.set_active(false);
    stack.stones.push_back(&model);
    stack.hitParticleList.push_back(effect_template(resources, hit_path(level)));
    stack.explodeParticleList.push_back(effect_template(resources, level_up_path(level)));
  }
  // Index 1 needs at least two levels. The loop hid all the numbered models, so this one has to be
  // switched back on.
  stack.currentStone = stack.stones[1];
  stack.stones[1]->set_active(true);
  stack.particle = effect_template(resources, kToHandPath);

  // Lock pieces ring the cracked stone; the set-up shows those in use, and hits knock them off.
  Object& locks = root->create_child("LockPieces");
  for (int i = 0; i < kLockPieces; ++i) {
    Object& piece = locks.create_child("LockPiece" + std::to_string(i));
    // The seven pieces run from x -0.6 to 0.6 in steps of 0.2, even ones at height 0.55 and odd
    // ones at 1.25. Another piece count needs another start value to stay centred.
    float x = -0.6f + 0.2f * float(i);
    piece.set_local_position({x, 0.9f + (i % 2 ? 0.35f : -0.35f), -0.45f});
    piece.add_component<engine::MeshRenderer>("lock_piece");
    piece.add_component<engine::Rigidbody>().set_kinematic(true);
    piece.set_active(false);
    stack.stoneLockPiece.push_back(&piece);
  }

  // The bar floats above the stone on a small world canvas.
  Object& ui = AddWorldCanvas(*root, "UI", {0, 2.2f, 0}, {160, 24});
  // The fill is 4 units smaller than the back each way, which leaves a border of 2 units all
  // round.
  engine::create_ui_object(ui, "Back", {160, 24}).add_component<engine::Image>("bar_back");
  stack.imageFillAmaount = &AddFillBar(engine::create_ui_object(ui, "Fill", {156, 20}));
  stack.UIelements = &ui;
  return root;
}

void RegisterStoneStack(engine::Resources& resources) {
  for (int level = 0; level < StoneStack::kStoneLevels; ++level) {
    resources.add_template(hit_path(level), effect("StoneHit" + std::to_string(level), 0.5f));
    resources.add_template(level_up_path(level), effect("StoneLevelUp" + std::to_string(level), 1));
  }
  resources.add_template(kToHandPath, effect("StoneToHand", 1));
  resources.add_template(kStoneStackPath, BuildStoneStack(resources));
}

}  // namespace Ravelio::Content
