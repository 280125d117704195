#pragma once
// The flicker of a lightning line: a component with a LineRenderer between two scene objects (Electric,
// FinishHandLighting) redraws it every `timerTimeOut` seconds: both ends in the line's local space, the
// texture stretched over their distance and shifted at random by up to a tenth of the previous stretch.
#include <cstddef>

#include "platform/engine.hpp"
#include "platform/random.hpp"
#include "platform/render.hpp"

namespace Ravelio::PlayerController {

/// Takes the line renderer of `line`'s object with its two points (on start).
template <class Line>
void StartLightningLine(Line& line) {
  line.lRend = line.object().template get_component<engine::LineRenderer>();
  line.points = {};
  if (line.lRend) line.lRend->set_position_count(2);
}

/// Advances `line.timer` by this frame's time and redraws the line once the interval has passed.
/// `Line` has the fields of a lightning line (timer, timerTimeOut, transformPointA/B, points, lRend, the
/// main texture's scale and offset, randomness, pointsCount, half); a missing end skips the redraw.
template <class Line>
void RedrawLightningLine(Line& line) {
  line.timer += line.time().delta_time;
  if (line.timer <= line.timerTimeOut) return;
  line.timer = 0;
  if (!line.transformPointA || !line.transformPointB) return;
  const engine::Vec3 a = line.transformPointA->position();
  const engine::Vec3 b = line.transformPointB->position();
  line.points[std::size_t(line.pointIndexA)] = line.object().inverse_transform_point(a);
  line.points[std::size_t(line.pointIndexB)] = line.object().inverse_transform_point(b);
  line.mainTextureScale.x = engine::distance(a, b) / float(line.points.size());
  line.mainTextureOffset.x = engine::random::range(-line.randomness, line.randomness);
  line.randomness = line.mainTextureScale.x / float(line.pointsCount * line.half);
  if (!line.lRend) return;
  engine::Material& material = *line.lRend->material();
  material.set_main_texture_scale(line.mainTextureScale);
  material.set_main_texture_offset(line.mainTextureOffset);
  line.lRend->set_position(0, line.points[0]);
  line.lRend->set_position(1, line.points[1]);
}

}  // namespace Ravelio::PlayerController
