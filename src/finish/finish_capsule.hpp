#pragma once
// FinishCapsule: one capsule of a finish row. Lightning hits take the hand's power off its hit points
// (at most one accepted hit per 0.15 s, each with a shake); below 1 hit point it bursts: it moves to
// the burst layer (which meets neither the beams nor the hand), shrinks away, and pays its Money once
// into the purse with a floating "+N$" popup.
//
// Scene layout: the capsule's object carries this component and the volume tagged "FinishCapsule"
// that the beams hit and the hand runs into; `platformObject` is the part whose scale is punched;
// `money` carries the Money that is paid; `hpText` shows the hit points.
//
// Data faults: a `money` object without a Money is logged as an error naming the capsule and the
// field; such a capsule still bursts but pays nothing.
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace Ravelio {

class Money;

class FinishCapsule : public engine::Component {
  ENGINE_COMPONENT(FinishCapsule)
 public:
  /// The object layer of burst capsules (see content/physics_layers.hpp).
  static constexpr int kBurstLayer = 11;

  engine::Ref<engine::Object> platformObject;    ///< punched on every accepted hit
  engine::Ref<engine::Object> money;             ///< carries the Money paid on bursting
  engine::Ref<engine::Text> hpText;              ///< the hit points, format "0"
  float totalHp = 0;                             ///< hit points given at set-up
  float currentHp = 0;                           ///< remaining hit points, never below 0
  float shakingTimer = 0;                        ///< seconds since the last accepted hit
  float shakeRate = 0.15f;                       ///< shortest time between two accepted hits, seconds
  float particleTimer = 0;                       ///< seconds since the last hit effect
  bool isExplode = false;                        ///< the capsule has burst
  engine::Ref<engine::ParticleSystem> particle;  ///< played on every accepted hit
  engine::Ref<engine::Object> finishCapsuleHit;  ///< template of the pooled hit effect

  FinishCapsule() = default;
  FinishCapsule(const FinishCapsule&) = default;

  /// Full hit points `hpVal`, shown on the label; adds the game data's per-capsule money to `money`.
  void SetDefaults(int hpVal);
  /// A lightning hit of `damage`; dropped within 0.15 s of the last accepted one. Bursts below 1.
  void HpReduce(float damage);
  /// The hit effect at a world position (the beam's end point); at most one per 0.2 s, back after 3 s.
  void CreateParticle(engine::Vec3 position);
  /// The shake of an accepted hit: plays `particle`, restarts the throttle, punches the platform.
  void ShakeIt();
  /// Bursts once: burst layer, label hidden, shrink and deactivate, money paid, popup shown.
  void Explosion();

  /// The Money on `money`, or null (logged once as a data error).
  [[nodiscard]] Money* MoneyHolder();

  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(platformObject, money, hpText, particle, finishCapsuleHit);
  }

 private:
  bool moneyFaultLogged_ = false;
};

}  // namespace Ravelio
