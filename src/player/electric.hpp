#pragma once
// Electric: one lightning beam on a beam emitter of the hand. While its emitter is active it casts a
// ray along world +z up to 1.5 × the hand's fireRange, moves its end point B to what it meets and,
// when armed, delivers the hand's power to the target behind the hit volume (chosen by tag). The
// line between A and B is redrawn every 0.05 s with a random texture offset, which makes it flicker.
#include <array>
#include <string>

#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace engine {
class Collider;
}

class Electric : public engine::Component {
  ENGINE_COMPONENT(Electric)
 public:
  engine::Ref<engine::LineRenderer> lRend;
  engine::Ref<engine::Object> transformPointA;  ///< start of the line
  engine::Ref<engine::Object> transformPointB;  ///< end of the line: the hit point or full reach
  const int pointsCount = 5;
  const int half = 2;
  float randomness = 0;                  ///< largest texture offset of the next redraw
  std::array<engine::Vec3, 2> points{};  ///< A and B in the emitter's local space
  const int pointIndexA = 0;
  const int pointIndexB = 1;
  const std::string mainTexture = "_MainTex";
  engine::Vec2 mainTextureScale{1, 1};
  engine::Vec2 mainTextureOffset{1, 1};
  float timer = 0;             ///< seconds since the last redraw
  float timerTimeOut = 0.05f;  ///< redraw interval, seconds
  float particleTimer = 0;     ///< seconds since the last stone-hit effect
  float glowTimer = 0;
  float particleTimerTimeOut = 0.2f;
  engine::Vec3 pointIndexBInitPosition;
  float lightingTime = 0;                   ///< seconds since the beam was last armed
  engine::Ref<engine::Object> hitParticle;  ///< template of the stone-hit effect
  engine::Ref<engine::ParticleSystem> glowHit;
  float offset = 0;
  bool isCanTrigger = false;  ///< armed: the next ray that meets a target delivers a hit
  float colliderTriggerTimer = 0;
  engine::Ref<engine::Object> go;

  Electric() = default;
  Electric(const Electric&) = default;

  /// Arms the beam and fires it at once.
  void SetLighting();
  /// Delivers the hand's power to the target behind `other`.
  void RayHit(engine::Collider& other);
  /// Redraws the line when the redraw interval has passed.
  void CalculatePoints();
  /// The stone-hit effect at B (at most one per 0.2 s).
  void CreateParticle();

  void on_start() override;
  void on_enable() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override;

 private:
  /// The ray along world +z from the emitter; with `always`, a hit is delivered even when disarmed.
  void CastRay(bool always);
  bool faultReported_ = false;
};
