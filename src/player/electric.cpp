/*
 * Runs a beam frame by frame: on_update redraws the line, advances the timers and casts a ray that
 * places end point B. SetLighting restarts the on-time and casts at once, without waiting for the
 * next update. When a hit may be delivered, CastRay passes the collider to RayHit, which packs the
 * hand's power and both z positions into a BeamHit for the hand's dispatcher.
 */
#include "player/electric.hpp"

#include "core/fx_manager.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "player/data_fault.hpp"
#include "player/lightning_line.hpp"
#include "player/player_controller_sm.hpp"

namespace {
using Ravelio::PlayerController::PlayerControllerSM;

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
  // Only a beam that is not continuous expires: at 0.05 s per frame, about four updates after
  // SetLighting zeroed the timer.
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
    // Rays are cast every frame, so a missing B is reported once per component; a missing hand
    // stays silent.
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
    // Back to its parent's origin first, or the reach would add up frame after frame. The offset
    // runs along world z whatever the emitter's rotation: fireRange 10 puts B 15 units ahead.
    b->set_local_position(engine::Vec3::zero());
    b->set_position(b->position() + engine::Vec3{0, 0, reach});
    return;
  }
  // If none of these holds, B stays where it was and nothing is delivered.
  if (always || isCanTrigger || Continuous(*hand) || hand->isMultiShoot) {
    b->set_position(hit->point);
    RayHit(*hit->collider);
  }
}

void Electric::RayHit(engine::Collider& other) {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) return;
  engine::Object& target = other.object();
  const engine::Vec3 at = transformPointB ? transformPointB->position() : target.position();
  Ravelio::PlayerController::BeamHit hit{
      *this, *hand, other, hand->power, object().position().z, target.position().z, at};
  hand->contacts.beamHits.Dispatch(target, hit);
}

void Electric::CreateParticle() {
  if (!(particleTimer > particleTimerTimeOut)) return;
  // Restarted before the checks below, so a call without a template or B uses up the interval too.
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
