#include "content/hand_contacts.hpp"

#include <algorithm>

#include "core/core.hpp"
#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/money_text.hpp"
#include "core/tags.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/money.hpp"
#include "finish/stone_stack.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "platform/tween.hpp"
#include "player/data_fault.hpp"
#include "player/electric.hpp"
#include "player/hand_controller.hpp"
#include "player/player_controller_sm.hpp"
#include "player/player_states.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"
#include "track/obstacle_controller.hpp"
#include "track/speed_modifier.hpp"

namespace Ravelio::Content {

using PlayerController::BeamHit;
using PlayerController::HandContact;
using PlayerController::Move;
using PlayerController::PlayerControllerSM;

namespace {

// A gate volume closer than this ahead of the emitter is not hit (the hand is about to pass it).
constexpr float kGateMinAhead = 0.9f;
// A capsule closer than this ahead of the hand stops it.
constexpr float kStopDistance = 3;
// A capsule that the hand's volume overlaps sideways by less than this only grazes its side (a hand on
// the edge of the next column) and does not stand in its way. It is wider than the gap between the
// hand's edge and its outer beams (0.2 for the 0.3 spread of the first beams), so a capsule that does
// stop the hand stands in the line of one of its beams whenever the hand has two.
constexpr float kGrazeWidth = 0.25f;
constexpr float kDollarBlastLifetime = 1.5f;

// ---- what a beam meets ---------------------------------------------------------------------------

bool HitMultiplierGate(BeamHit& hit) {
  engine::Object* parent = hit.other.object().parent();
  engine::Object* holder = parent ? parent->parent() : nullptr;
  auto* gate = holder ? holder->get_component<Gameplay::Gate::MultiplierGate>() : nullptr;
  if (gate && hit.otherZ > hit.ownZ + kGateMinAhead) {
    hit.beam.isCanTrigger = false;
    gate->UpdateGate(hit.power);
    gate->CreateParticle(hit.at);
  }
  return true;
}

bool HitHandEvolveGate(BeamHit& hit) {
  auto* gate = hit.other.object().get_component<HandController>();
  if (gate && hit.ownZ < hit.otherZ) {
    gate->LightingAddXp(hit.power * hit.hand.handEvolveGateIncraseValuePower);
    hit.beam.isCanTrigger = false;
    gate->CreateParticle(hit.at.x, hit.at.y, hit.at.z);
  }
  return true;
}

bool HitFinishCapsule(BeamHit& hit) {
  auto* capsule = hit.other.object().get_component<FinishCapsule>();
  if (capsule && capsule->currentHp > 0 && hit.ownZ < hit.otherZ) {
    hit.beam.isCanTrigger = false;
    capsule->HpReduce(hit.power);
    capsule->CreateParticle(hit.at);
  }
  return true;
}

bool HitStone(BeamHit& hit) {
  if (hit.ownZ < hit.otherZ) {
    hit.beam.isCanTrigger = false;
    engine::Object* parent = hit.other.object().parent();
    engine::Object* above = parent ? parent->parent() : nullptr;
    auto* stack = above ? above->get_component_in_parent<StoneStack>() : nullptr;
    if (stack && !stack->isStoneCollected) {
      stack->AddXp(hit.power);
      hit.beam.CreateParticle();
    }
  }
  return true;
}

bool HitBatteryStation(BeamHit& hit) {
  auto* station = hit.other.object().get_component<BatteryController>();
  if (!station) return false;
  hit.beam.isCanTrigger = false;
  if (hit.ownZ < hit.otherZ) {
    station->CreateBattery(hit.power);
    station->CreateParticle(hit.at);
  }
  return true;
}

// ---- what the running hand meets -----------------------------------------------------------------

void HitObstacle(HandContact& c) {
  PlayerControllerSM& hand = c.hand;
  engine::Collider& other = c.other;
  engine::Object& part = other.object();
  auto* obstacle = part.parent() ? part.parent()->get_component<ObstacleController>() : nullptr;
  hand.CameraShake(1.75f);
  auto& tweens = hand.engine()->service<engine::Tweens>();
  tweens.move_axis(hand.object(), engine::Axis::Z, hand.object().position().z - 3, 1.25f)
      .set_ease(engine::Ease::OutCirc);
  if (!obstacle) {
    PlayerController::ReportDataFault(hand, "Obstacle",
                                      "volume '" + part.name() + "' has no ObstacleController on its parent");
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

void PickUpMoney(HandContact& c) {
  PlayerControllerSM& hand = c.hand;
  engine::Collider& other = c.other;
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
  if (Main::CORE::FX) Main::CORE::FX->Play(Main::Feedback::kSoftVibration);

  auto* money = pickup.get_component<Money>();
  if (!money) {
    PlayerController::ReportDataFault(hand, "Money", "pick-up '" + pickup.name() + "' has no Money");
    return;
  }
  const float a = money->moneyCount;
  if (!Main::require(Main::CORE::DATA, "DATA").Earn(a) || !hand.text_Money) return;
  const int s = c.run.numberOfSide;
  c.run.numberOfSide = s == 1 ? 0 : 1;
  Main::ShowMoneyText(e, *hand.text_Money, hand.object().position(), a,
                      s == 1 ? Main::MoneyTextSide::Left : Main::MoneyTextSide::Right);
}

bool StopAtCapsule(HandContact& c) {
  PlayerControllerSM& hand = c.hand;
  engine::Collider& other = c.other;
  auto* capsule = other.object().get_component<FinishCapsule>();
  if (!capsule || capsule->isExplode) return false;
  // Only a capsule ahead stops the hand: one whose middle it has passed (a hand steered sideways into
  // the back of a row it has run through) is behind it.
  const float ahead = other.object().position().z - hand.object().position().z;
  if (!(ahead < kStopDistance) || ahead < 0) return false;
  if (const auto* own = hand.object().get_component<engine::Collider>()) {
    const engine::Bounds a = own->bounds(), b = other.bounds();
    if (std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x) < kGrazeWidth) return false;
  }
  auto* row = other.object().get_component_in_parent<FinishSlot>();
  c.run.StopAtRow(row ? row->slotId : -1);
  return true;
}

bool ReachFinishLine(HandContact& c) {
  c.hand.DisableAllCamera();
  if (c.hand.finishCamera) c.hand.EnablePickUpCamera(*c.hand.finishCamera, c.hand.object());
  return true;
}

bool CollectHandEvolveGate(HandContact& c) {
  auto* gate = c.other.object().get_component<HandController>();
  if (!gate || !gate->isCanCollectable) return false;
  c.hand.HandUp(gate->level);
  if (gate->image_CurrentGear && gate->image_CurrentGear->object().parent())
    gate->image_CurrentGear->object().parent()->set_active(false);
  return true;
}

bool EnterSpeedStrip(HandContact& c) {
  auto* strip = c.other.object().get_component<SpeedModifier>();
  if (!strip) return false;
  c.hand.moveSpeed = strip->ModifiedSpeed(Move::kBaseSpeed);
  return true;
}

bool LeaveSpeedStrip(HandContact& c) {
  if (!c.other.object().get_component<SpeedModifier>()) return false;
  c.hand.moveSpeed = Move::kBaseSpeed;
  return true;
}

}  // namespace

void FillHandContacts(PlayerController::HandContacts& contacts) {
  contacts = {};
  contacts.beamHits.Add(Main::Tags::kMultiplier, HitMultiplierGate);
  contacts.beamHits.Add(Main::Tags::kHandEvolve, HitHandEvolveGate);
  contacts.beamHits.Add(Main::Tags::kFinishCapsule, HitFinishCapsule);
  contacts.beamHits.Add(Main::Tags::kStone, HitStone);
  contacts.beamHits.Add("", HitBatteryStation);

  // An obstacle does not end the contact: what else the volume is still counts.
  contacts.enter.Add(Main::Tags::kObstacle, [](HandContact& c) {
    HitObstacle(c);
    return false;
  });
  contacts.enter.Add(Main::Tags::kFinish, ReachFinishLine);
  contacts.enter.Add("", StopAtCapsule);
  contacts.enter.Add(Main::Tags::kMoney, [](HandContact& c) {
    PickUpMoney(c);
    return true;
  });
  contacts.enter.Add("", CollectHandEvolveGate);
  contacts.enter.Add("", EnterSpeedStrip);
  // Capsules are tested again while they overlap the hand, so one met from afar still stops it.
  contacts.stay.Add("", StopAtCapsule);
  contacts.exit.Add("", LeaveSpeedStrip);
}

}  // namespace Ravelio::Content
