#include "player/electric.hpp"

#include "core/fx_manager.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/stone_stack.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "player/data_fault.hpp"
#include "player/hand_controller.hpp"
#include "player/lightning_line.hpp"
#include "player/player_controller_sm.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"

namespace {
using Ravelio::PlayerController::PlayerControllerSM;

// A gate volume closer than this ahead of the emitter is not hit (the hand is about to pass it).
constexpr float kGateMinAhead = 0.9f;
// A lit beam switches itself off this long after it was armed, unless the fire is continuous.
constexpr float kBeamOnTime = 0.2f;
constexpr float kEffectLifetime = 3.0f;
const engine::Quat kBeamRotation = engine::Quat::euler(0, 90, 0);

bool Continuous(const PlayerControllerSM& hand) {
  return hand.fireRate <= PlayerControllerSM::kContinuousFireRate;
}
}  // namespace

void Electric::on_start() { Ravelio::PlayerController::StartLightningLine(*this); }

void Electric::on_enable() { isCanTrigger = true; }

void Electric::on_update() {
  CalculatePoints();
  const float dt = time().delta_time;
  lightingTime += dt;
  particleTimer += dt;
  glowTimer += dt;
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) return;
  CastRay(false);
  if (Continuous(*hand)) isCanTrigger = true;
  if (lightingTime >= kBeamOnTime && !Continuous(*hand)) object().set_active(false);
}

void Electric::SetLighting() {
  if (!lRend) lRend = object().get_component<engine::LineRenderer>();
  isCanTrigger = true;
  lightingTime = 0;
  CastRay(true);
}

void Electric::CastRay(bool always) {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  engine::Object* b = transformPointB.get();
  if (!hand || !b) {
    if (!b && !faultReported_) {
      Ravelio::PlayerController::ReportDataFault(*this, "transformPointB", "the beam has no end point");
      faultReported_ = true;
    }
    return;
  }
  object().set_rotation(kBeamRotation);
  const float reach = 1.5f * hand->fireRange;
  auto hit = engine::Physics::of(*engine()).raycast(object().position(), engine::Vec3::forward(), reach);
  if (!hit) {
    b->set_local_position(engine::Vec3::zero());
    b->set_position(b->position() + engine::Vec3{0, 0, reach});
    return;
  }
  if (always || isCanTrigger || Continuous(*hand) || hand->isMultiShoot) {
    b->set_position(hit->point);
    RayHit(*hit->collider);
  }
}

void Electric::RayHit(engine::Collider& other) {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) return;
  const float power = hand->power;
  const float ownZ = object().position().z;
  engine::Object& target = other.object();
  const float otherZ = target.position().z;
  const engine::Vec3 at = transformPointB ? transformPointB->position() : target.position();

  if (target.compare_tag("Multiplier")) {
    engine::Object* parent = target.parent();
    engine::Object* holder = parent ? parent->parent() : nullptr;
    auto* gate = holder ? holder->get_component<Ravelio::Gameplay::Gate::MultiplierGate>() : nullptr;
    if (gate && otherZ > ownZ + kGateMinAhead) {
      isCanTrigger = false;
      gate->UpdateGate(power);
      gate->CreateParticle(at);
    }
  } else if (target.compare_tag("HandEvolve")) {
    auto* gate = target.get_component<Ravelio::HandController>();
    if (gate && ownZ < otherZ) {
      gate->LightingAddXp(power * hand->handEvolveGateIncraseValuePower);
      isCanTrigger = false;
      gate->CreateParticle(at.x, at.y, at.z);
    }
  } else if (target.compare_tag("FinishCapsule")) {
    auto* capsule = target.get_component<Ravelio::FinishCapsule>();
    if (capsule && capsule->currentHp > 0 && ownZ < otherZ) {
      isCanTrigger = false;
      capsule->HpReduce(power);
      capsule->CreateParticle(at);
    }
  } else if (target.compare_tag("Stone")) {
    if (ownZ < otherZ) {
      isCanTrigger = false;
      engine::Object* parent = target.parent();
      engine::Object* above = parent ? parent->parent() : nullptr;
      auto* stack = above ? above->get_component_in_parent<Ravelio::StoneStack>() : nullptr;
      if (stack && !stack->isStoneCollected) {
        stack->AddXp(power);
        CreateParticle();
      }
    }
  } else if (auto* station = target.get_component<Ravelio::BatteryController>()) {
    isCanTrigger = false;
    if (ownZ < otherZ) {
      station->CreateBattery(power);
      station->CreateParticle(at);
    }
  }
}

void Electric::CreateParticle() {
  if (!(particleTimer > particleTimerTimeOut)) return;
  particleTimer = 0;
  if (!hitParticle || !transformPointB) return;
  auto& pool = engine()->service<engine::Pool>();
  engine::Object& effect = pool.spawn(*hitParticle, transformPointB->position(), engine::Quat{});
  if (auto* ps = effect.get_component<engine::ParticleSystem>()) ps->play();
  pool.despawn(effect, kEffectLifetime);
  Ravelio::Main::Cue(Ravelio::Main::Cues::BeamHit);
}

void Electric::CalculatePoints() { Ravelio::PlayerController::RedrawLightningLine(*this); }

void Electric::visit_refs(engine::RefVisitor& v) {
  v.all(lRend, transformPointA, transformPointB, hitParticle, glowHit, go);
}
