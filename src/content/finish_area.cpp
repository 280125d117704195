/*
 * Builds the finish templates from the inside out: a capsule helper fills a row, the area refers
 * to the registered row, and the loose coin stands apart. Each builder returns an object outside
 * any scene, with component fields already pointing at its own children. Row and area look up
 * other templates while they are built, so registration must go hit effect, row, area; the coin
 * needs none of them.
 */
#include "content/finish_area.hpp"

#include <string>

#include "content/physics_layers.hpp"
#include "content/shapes.hpp"
#include "core/tags.hpp"
#include "finish/capsule_paint.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/money.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec3;

constexpr float kCapsuleMoney = 10;
constexpr float kCapsuleWidth = 2;
constexpr float kCapsuleXs[] = {-2, 0, 2};
constexpr float kPiecesSeconds = 0.9f;

FinishCapsule& capsule(Object& row, int index, float x, Object* hit_effect) {
  Object& o = row.create_child("Capsule" + std::to_string(index));
  o.set_local_position({x, 0, 0});
  o.set_tag(Main::Tags::kFinishCapsule);
  // Each box spans x ± 1 around its capsule and y from 0 to 2. With capsules at -2, 0 and 2 the
  // boxes meet at -1 and 1, so a row covers x from -3 to 3 without a gap.
  o.add_component<engine::BoxCollider>(Vec3{kCapsuleWidth, 2, 1}, Vec3{0, 1, 0}).set_trigger(true);
  auto& c = o.add_component<FinishCapsule>();

  Object& platform = o.create_child("Platform");
  auto& body = platform.add_component<engine::MeshRenderer>("finish_capsule");
  c.platformObject = &platform;

  Object& money = o.create_child("Money");
  money.add_component<Money>(kCapsuleMoney);
  c.money = &money;

  Object& label = o.create_child("HpText");
  // Just in front of the trigger box, whose near face lies at z -0.5, on the side the hand comes
  // from.
  label.set_local_position({0, 1, -0.55f});
  c.hpText = &label.add_component<engine::Text>("0", 4);

  Object& spark = o.create_child("Particle");
  auto& ps = spark.add_component<engine::ParticleSystem>(0.3f);
  // Off, so that the effect waits for a hit instead of playing as soon as the row appears.
  ps.play_on_awake = false;
  c.particle = &ps;
  c.finishCapsuleHit = hit_effect;

  // The pieces of a burst capsule, in its colour; in the row, since the capsule is deactivated.
  Object& pieces = row.create_child("Pieces" + std::to_string(index));
  // Same x as the capsule and y 1, the middle of its trigger box. Because the row is the parent,
  // the capsule's position has to be repeated here.
  pieces.set_local_position({x, 1, 0});
  auto& burst = pieces.add_component<engine::ParticleSystem>(kPiecesSeconds);
  burst.play_on_awake = false;
  burst.set_local_bounds({{0, 0, 0}, {0.9f, 0.9f, 0.9f}});
  auto& paint = o.add_component<CapsulePaint>();
  // The paint component is handed both the mesh and the burst particles, so one place can give
  // them the same colour.
  paint.capsule = &c;
  paint.body = &body;
  paint.pieces = &burst;
  return c;
}
}  // namespace

std::unique_ptr<Object> BuildFinishRow(const engine::Resources& resources) {
  auto root = Object::make_template("FinishRow");
  auto& slot = root->add_component<FinishSlot>();
  // Looked up once and shared by the three capsules, which hold a pointer to the template and not
  // a copy each.
  Object* hit = resources.load_template(kCapsuleHitPath);
  for (int i = 0; i < 3; ++i) slot.slotList.push_back(&capsule(*root, i, kCapsuleXs[i], hit));
  return root;
}

std::unique_ptr<Object> BuildFinishArea(const engine::Resources& resources) {
  auto root = Object::make_template("FinishArea");
  auto& area = root->add_component<FinishSlotMultiplier>();
  area.finishSlotParentTemplate = resources.load_template(kFinishRowPath);

  Object& spinner = root->create_child("RotateObj");
  spinner.set_local_position({0, 6, 40});
  spinner.add_component<engine::MeshRenderer>("finish_spinner");
  // Grows the spinner by a tenth in 0.6 s and, with the yoyo loop, shrinks it back in the next 0.6
  // s, without end.
  auto& pulse = spinner.add_component<engine::TweenAnimation>();
  pulse.kind = engine::TweenAnimation::Kind::Scale;
  pulse.to = {1.1f, 1.1f, 1.1f};
  pulse.duration = 0.6f;
  pulse.loops = engine::kEndless;
  pulse.loop_type = engine::LoopType::Yoyo;
  area.rotateObj = &spinner;

  Object& marker = root->create_child("HighScoreTable");
  marker.set_local_position({0, -0.46f, FinishSlotMultiplier::RowZ(0)});
  marker.add_component<engine::MeshRenderer>("high_score_table");
  marker.create_child("Label").add_component<engine::Text>("BEST", 3);
  area.highScoreTable = &marker;
  return root;
}

std::unique_ptr<Object> BuildMoneyPickup() {
  auto root = Object::make_template("Money");
  root->set_tag(Main::Tags::kMoney);
  root->set_layer(kTrackTriggerLayer);
  // A gold coin standing up, facing the hand.
  auto& coin = root->add_component<engine::MeshRenderer>("money");
  coin.set_local_bounds({{0, 0.5f, 0}, {0.3f, 0.3f, 0.06f}});
  coin.set_shared_material(Paint("Coin", {1, 0.8f, 0.15f}));
  // A cube of 0.8 around the coin's middle, larger than the drawn coin of 0.6 by 0.6 by 0.12, so
  // that a near miss still picks it up.
  root->add_component<engine::BoxCollider>(Vec3{0.8f, 0.8f, 0.8f}, Vec3{0, 0.5f, 0}).set_trigger(true);
  root->add_component<Money>(kCapsuleMoney);
  return root;
}

void RegisterFinishArea(engine::Resources& resources) {
  auto hit = Object::make_template("CapsuleHit");
  hit->add_component<engine::ParticleSystem>(1.0f);
  resources.add_template(kCapsuleHitPath, std::move(hit));
  resources.add_template(kFinishRowPath, BuildFinishRow(resources));
  resources.add_template(kFinishAreaPath, BuildFinishArea(resources));
  resources.add_template(kMoneyPath, BuildMoneyPickup());
}

}  // namespace Ravelio::Content
