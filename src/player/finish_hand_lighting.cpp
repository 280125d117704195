#include "player/finish_hand_lighting.hpp"

#include "platform/random.hpp"

void FinishHandLighting::on_start() {
  lRend = object().get_component<engine::LineRenderer>();
  points = {};
  if (lRend) lRend->set_position_count(2);
}

void FinishHandLighting::CalculatePoints() {
  timer += time().delta_time;
  if (timer <= timerTimeOut) return;
  timer = 0;
  if (!transformPointA || !transformPointB) return;
  const engine::Vec3 a = transformPointA->position();
  const engine::Vec3 b = transformPointB->position();
  points[std::size_t(pointIndexA)] = object().inverse_transform_point(a);
  points[std::size_t(pointIndexB)] = object().inverse_transform_point(b);
  mainTextureScale.x = engine::distance(a, b) / float(points.size());
  mainTextureOffset.x = engine::random::range(-randomness, randomness);
  if (lRend) {
    auto& material = *lRend->material();
    material.set_texture_scale(mainTexture, mainTextureScale);
    material.set_texture_offset(mainTexture, mainTextureOffset);
  }
  randomness = mainTextureScale.x / float(pointsCount * half);
  if (lRend) {
    lRend->set_position(0, points[0]);
    lRend->set_position(1, points[1]);
  }
}
