#pragma once
// FinishHandLighting: a decorative lightning line between two scene objects, drawn like a beam (a
// flickering texture redrawn every 0.05 s); it casts no ray and delivers nothing.
#include <array>
#include <string>

#include "platform/engine.hpp"
#include "platform/render.hpp"

class FinishHandLighting : public engine::Component {
  ENGINE_COMPONENT(FinishHandLighting)
 public:
  engine::Ref<engine::LineRenderer> lRend;
  engine::Ref<engine::Object> transformPointA;
  engine::Ref<engine::Object> transformPointB;
  const int pointsCount = 5;
  const int half = 2;
  float randomness = 0;
  std::array<engine::Vec3, 2> points{};
  const int pointIndexA = 0;
  const int pointIndexB = 1;
  const std::string mainTexture = "_MainTex";
  engine::Vec2 mainTextureScale{1, 1};
  engine::Vec2 mainTextureOffset{1, 1};
  float timer = 0;
  float timerTimeOut = 0.05f;  ///< redraw interval, seconds

  FinishHandLighting() = default;
  FinishHandLighting(const FinishHandLighting&) = default;

  /// Redraws the line when the redraw interval has passed.
  void CalculatePoints();

  void on_start() override;
  void on_update() override { CalculatePoints(); }
  void visit_refs(engine::RefVisitor& v) override { v.all(lRend, transformPointA, transformPointB); }
};
