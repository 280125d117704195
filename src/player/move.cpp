#include <algorithm>
#include <cmath>

#include "core/core.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/money_text.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/money.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "platform/prefs.hpp"
#include "platform/tween.hpp"
#include "player/data_fault.hpp"
#include "player/hand_animation.hpp"
#include "player/hand_controller.hpp"
#include "player/player_states.hpp"
#include "track/obstacle_controller.hpp"
#include "track/speed_modifier.hpp"

namespace Ravelio::PlayerController {

namespace {
// The hand's speed off speed-modifier strips, units per second.
constexpr float kBaseSpeed = 2;
// A capsule closer than this ahead of the hand stops it.
constexpr float kStopDistance = 3;
// A capsule that the hand's volume overlaps sideways by less than this only grazes its side (a hand on
// the edge of the next column) and does not stand in its way.
constexpr float kGrazeWidth = 0.05f;
constexpr float kDollarBlastLifetime = 1.5f;
}  // namespace

void Move::OnStart() {
  PlayerControllerSM& hand = *playerControllerSM;
  fingerListener_ = hand.engine()->service<engine::Input>().on_finger_update(
      hand, [this](const engine::Finger& finger) { HandleFingerTap(finger); });
  subscribed_ = true;

  hand.DisableAllCamera();
  if (hand.mainPlayerFollowCamera) hand.mainPlayerFollowCamera->set_active(true);
  hand.minSwipeClamp = hand.initMinSwipeClamp;
  hand.maxSwipeClamp = hand.initMaxSwipeClamp;
  for (auto& model : hand.handObjects)
    if (auto* animator = model ? model->get_component<engine::Animator>() : nullptr) RequestShoot(*animator);
  hand.HandAnimationSpeed();
}

void Move::OnUpdate() {
  PlayerControllerSM& hand = *playerControllerSM;
  // A level ended from elsewhere (won or lost) freezes the hand where it is; Stop pays nothing then.
  if (Main::CORE::DATA && Main::LevelEnded(Main::CORE::DATA->GameState())) {
    hand.ChangeState(std::make_shared<Stop>(hand));
    return;
  }
  engine::Object& o = hand.object();
  o.set_position(o.position() + o.forward() * (hand.moveSpeed * hand.time().delta_time));
  if (PastTheLastRow()) StopAtRow(FinishSlotMultiplier::kRowCount - 1);
}

void Move::OnStop() { Unsubscribe(); }

void Move::OnMachineDestroyed() { Unsubscribe(); }

void Move::OnVolumeEnter(engine::Collider& other) {
  PlayerControllerSM& hand = *playerControllerSM;
  engine::Object& o = other.object();
  if (o.compare_tag("Obstacle")) HitObstacle(other);  // and on: an obstacle does not end the contact
  if (o.compare_tag("Finish")) {
    hand.DisableAllCamera();
    if (hand.finishCamera) hand.EnablePickUpCamera(*hand.finishCamera, hand.object());
    return;
  }
  if (StopAtCapsule(other)) return;

  if (o.compare_tag("Money")) {
    PickUpMoney(other);
  } else if (auto* gate = o.get_component<HandController>(); gate && gate->isCanCollectable) {
    hand.HandUp(gate->level);
    if (gate->image_CurrentGear && gate->image_CurrentGear->object().parent())
      gate->image_CurrentGear->object().parent()->set_active(false);
  } else if (auto* strip = o.get_component<SpeedModifier>()) {
    hand.moveSpeed = strip->ModifiedSpeed(kBaseSpeed);
  }
}

void Move::OnVolumeStay(engine::Collider& other) { StopAtCapsule(other); }

void Move::OnVolumeExit(engine::Collider& other) {
  if (other.object().get_component<SpeedModifier>()) playerControllerSM->moveSpeed = kBaseSpeed;
}

void Move::HitObstacle(engine::Collider& other) {
  PlayerControllerSM& hand = *playerControllerSM;
  engine::Object& part = other.object();
  auto* obstacle = part.parent() ? part.parent()->get_component<ObstacleController>() : nullptr;
  hand.CameraShake(1.75f);
  auto& tweens = hand.engine()->service<engine::Tweens>();
  tweens.move_axis(hand.object(), engine::Axis::Z, hand.object().position().z - 3, 1.25f)
      .set_ease(engine::Ease::OutCirc);
  if (!obstacle) {
    ReportDataFault(hand, "Obstacle", "volume '" + part.name() + "' has no ObstacleController on its parent");
    return;
  }
  obstacle->obstacleHit += 1;
  if (obstacle->obstacleHit >= 1) {
    if (obstacle->Data.Type == ObstacleType::THRON)
      part.set_active(false);
    else
      tweens.move_axis(part, engine::Axis::Y, -4, 1.0f).set_ease(engine::Ease::Linear);
  }
}

void Move::PickUpMoney(engine::Collider& other) {
  PlayerControllerSM& hand = *playerControllerSM;
  engine::Object& pickup = other.object();
  // A pick-up pays once: a second volume of it, or a second entry, finds it already taken.
  if (!pickup.active_in_hierarchy()) return;
  engine::Engine& e = *hand.engine();
  if (hand.dollarBlastParticle) {
    auto& pool = e.service<engine::Pool>();
    engine::Object& blast =
        pool.spawn(*hand.dollarBlastParticle, pickup.position() + engine::Vec3::up() * 1.5f, engine::Quat{});
    pool.despawn(blast, kDollarBlastLifetime);
  }
  pickup.set_active(false);
  if (Main::CORE::FX) Main::CORE::FX->Play("SoftVibration");

  auto* money = pickup.get_component<Money>();
  if (!money) {
    ReportDataFault(hand, "Money", "pick-up '" + pickup.name() + "' has no Money");
    return;
  }
  const float a = money->moneyCount;
  if (!Main::require(Main::CORE::DATA, "DATA").Earn(a) || !hand.text_Money) return;
  const int s = numberOfSide;
  numberOfSide = s == 1 ? 0 : 1;
  Main::ShowMoneyText(e, *hand.text_Money, hand.object().position(), a,
                      s == 1 ? Main::MoneyTextSide::Left : Main::MoneyTextSide::Right);
}

bool Move::StopAtCapsule(engine::Collider& other) {
  PlayerControllerSM& hand = *playerControllerSM;
  auto* capsule = other.object().get_component<FinishCapsule>();
  if (!capsule || capsule->isExplode) return false;
  if (!(other.object().position().z < hand.object().position().z + kStopDistance)) return false;
  if (const auto* own = hand.object().get_component<engine::Collider>()) {
    const engine::Bounds a = own->bounds(), b = other.bounds();
    if (std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x) < kGrazeWidth) return false;
  }
  auto* row = other.object().get_component_in_parent<FinishSlot>();
  StopAtRow(row ? row->slotId : -1);
  return true;
}

void Move::StopAtRow(int row) {
  PlayerControllerSM& hand = *playerControllerSM;
  hand.finishRow = row;
  hand.ChangeState(std::make_shared<Stop>(hand));
  // Stop has stopped every tween; the marker's tweens below start afterwards.
  const bool ended = Main::CORE::DATA && Main::LevelEnded(Main::CORE::DATA->GameState());
  if (ended || row < 0 || !(hand.highScore < float(row))) return;
  engine::Engine& e = *hand.engine();
  auto& store = engine::prefs(e);
  store.set_int("HIGH_SCORE", row);
  FinishSlotMultiplier* area = FinishSlotMultiplier::instance.get();
  engine::Object* marker = area ? area->highScoreTable.get() : nullptr;
  if (!marker) {
    ReportDataFault(hand, "FinishSlotMultiplier.highScoreTable", "no high-score marker in the scene");
    return;
  }
  marker->set_active(true);
  marker->set_position(hand.object().position() - hand.object().up() * 2);
  store.set_float("HIGH_SCORE.POSITIONZ", marker->position().z);
  auto& tweens = e.service<engine::Tweens>();
  tweens.move_axis(*marker, engine::Axis::Y, -0.46f, 1.0f, engine::Space::Local)
      .set_ease(engine::Ease::InOutCirc);
  tweens.move_axis(*marker, engine::Axis::X, hand.object().position().x - 0.2f, 0.01f, engine::Space::Local)
      .set_ease(engine::Ease::InOutCirc);
}

bool Move::PastTheLastRow() const {
  const FinishSlotMultiplier* area = FinishSlotMultiplier::instance.get();
  if (!area) return false;
  const engine::Object& root = area->object();
  const float lastRowZ =
      root.transform_point({0, 0, FinishSlotMultiplier::RowZ(FinishSlotMultiplier::kRowCount - 1)}).z;
  return playerControllerSM->object().position().z > lastRowZ + 1;
}

void Move::HandleFingerTap(const engine::Finger& finger) {
  PlayerControllerSM* hand = playerControllerSM.get();
  if (!hand) return;
  engine::Object& o = hand->object();
  engine::Vec3 p = o.local_position();
  float x = p.x + finger.screen_delta().x * (hand->time().delta_time * hand->sensivity);
  if (x < hand->minSwipeClamp)
    x = hand->minSwipeClamp;
  else if (x > hand->maxSwipeClamp)
    x = hand->maxSwipeClamp;
  o.set_local_position({x, p.y, p.z});
}

void Move::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (PlayerControllerSM* hand = playerControllerSM.get())
    if (engine::Engine* e = hand->engine())
      e->service<engine::Input>().remove_finger_listener(fingerListener_);
}

}  // namespace Ravelio::PlayerController
