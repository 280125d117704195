/*
 * Two timers grow every frame and throttle separate things: one the accepted hits, the other the
 * hit effect. A hit runs from HpReduce through ShakeIt, which restarts the hit timer, to the hit
 * points and, once they fall below 1, to Explosion, which a flag limits to one run. SetDefaults
 * has to come first: hit points start at 0, so without it the first accepted hit would burst the
 * capsule.
 */
#include "finish/finish_capsule.hpp"

#include <algorithm>
#include <string>

#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/money_text.hpp"
#include "finish/money.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/pool.hpp"
#include "platform/text_format.hpp"
#include "platform/tween.hpp"

namespace Ravelio {

namespace {
using engine::Vec3;
using Main::CORE;

constexpr float kPunchSeconds = 0.2f;
constexpr float kShrinkSeconds = 0.15f;
constexpr float kHitEffectInterval = 0.2f;
constexpr float kHitEffectSeconds = 3;
constexpr float kBurstEffectSeconds = 3;

std::string hp_text(float hp) { return engine::text::fixed(hp, 0); }
}  // namespace

void FinishCapsule::on_update() {
  // Both timers start at 0, so a new capsule drops hits until shakeRate has passed.
  shakingTimer += time().delta_time;
  particleTimer += time().delta_time;
}

Money* FinishCapsule::MoneyHolder() {
  Money* holder = money ? money->get_component<Money>() : nullptr;
  // Set-up and bursting both call this, and the flag keeps the second call from logging the same
  // fault again.
  if (!holder && !moneyFaultLogged_) {
    moneyFaultLogged_ = true;
    engine::log::error(
        engine::DataError(money ? "the money object carries no Money" : "no money object is set", "money")
            .in_record_named(object().name())
            .what());
  }
  return holder;
}

void FinishCapsule::SetDefaults(int hpVal) {
  totalHp = float(hpVal);
  currentHp = float(hpVal);
  if (hpText) hpText->set_text(hp_text(totalHp));
  // The hit points are overwritten but the money is added to what the holder already has, so a
  // second set-up would raise the payout again.
  if (Money* holder = MoneyHolder())
    holder->moneyCount += Main::require(CORE::DATA, "DATA").finishBlockGiveMoneyAmaount;
}

void FinishCapsule::HpReduce(float damage) {
  if (shakingTimer < shakeRate) return;
  // Must come before the subtraction: ShakeIt does nothing at 0 hit points, so the final hit would
  // otherwise show no shake.
  ShakeIt();
  currentHp = std::max(0.0f, currentHp - damage);
  if (hpText) hpText->set_text(hp_text(currentHp));
  Main::require(CORE::FX, "FX").Play(Main::Feedback::kRigid);
  if (currentHp < 1) Explosion();
}

void FinishCapsule::ShakeIt() {
  if (!(currentHp > 0 && shakingTimer >= shakeRate)) return;
  if (particle) particle->play();
  shakingTimer = 0;
  if (!platformObject) return;
  engine::Object& platform = *platformObject;
  // A punch lasts 0.2 s while hits are accepted every 0.15 s by default, so the previous punch may
  // still be running and the scale may be off one here.
  platform.set_local_scale(Vec3::one());
  engine::Ref<engine::Object> target = &platform;
  engine::tweens(*engine())
      .punch_scale(platform, {0.15f, 0.15f, 0.15f}, kPunchSeconds, 10, 1)
      .on_complete([target] {
        if (target) target->set_local_scale(Vec3::one());
      });
}

void FinishCapsule::Explosion() {
  // Set before any effect or payment, so further hits during the shrink cannot pay again.
  if (isExplode) return;
  isExplode = true;
  Main::Cue(Main::Cues::CapsuleBurst);
  engine::Engine& e = *engine();
  engine::Object& self = object();
  self.set_layer(kBurstLayer);
  if (hpText) hpText->object().set_active(false);

  // The callback runs after this method has returned, so it holds a handle it can test instead of
  // a plain reference.
  engine::Ref<engine::Object> self_ref = &self;
  engine::tweens(e).scale(self, 0.2f, kShrinkSeconds).on_complete([self_ref] {
    if (self_ref) self_ref->set_active(false);
  });

  // Without a hand there is no burst effect and no popup, but the money below is still earned.
  Main::IHand* player = CORE::HAND.get();
  if (engine::Object* burstTemplate = player ? player->MoneyBurstTemplate() : nullptr) {
    auto& pool = e.service<engine::Pool>();
    engine::Object& burst = pool.spawn(*burstTemplate, self.position() + Vec3{0, 1.5f, 0}, engine::Quat{});
    // Back to the pool like every other effect, so that a long finish does not pile up copies.
    pool.despawn(burst, kBurstEffectSeconds);
  }

  Money* holder = MoneyHolder();
  const float amount = holder ? holder->moneyCount : 0;
  // A level that has ended pays nothing more, so no popup either.
  if (!Main::require(CORE::DATA, "DATA").Earn(amount)) return;
  // A template is found only through a hand, so player is not null inside this branch.
  if (engine::Object* textTemplate = player ? player->MoneyTextTemplate() : nullptr)
    Main::ShowMoneyText(e, *textTemplate, player->HandObject().position(), amount,
                        Main::MoneyTextSide::Random);
}

void FinishCapsule::CreateParticle(Vec3 position) {
  if (!(particleTimer > kHitEffectInterval)) return;
  particleTimer = 0;
  if (!finishCapsuleHit) return;
  auto& pool = engine()->service<engine::Pool>();
  engine::Object& hit = pool.spawn(*finishCapsuleHit, position, engine::Quat{});
  hit.set_local_scale({0.45f, 0.45f, 0.45f});
  if (auto* ps = hit.get_component<engine::ParticleSystem>()) ps->play();
  // The return is delayed by 3 s, so the effect can still be moved below: a hit at (0, 1, 10) ends
  // up at (0, 1.3, 9.05).
  pool.despawn(hit, kHitEffectSeconds);
  // A little above the hit and towards the hand, so that the burst shows in front of the capsule.
  hit.set_position(hit.position() + Vec3{0, 0.3f, 0} - Vec3{0, 0, 0.95f});
  Main::Cue(Main::Cues::BeamHit);
}

}  // namespace Ravelio
