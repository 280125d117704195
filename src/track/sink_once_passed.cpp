#include "track/sink_once_passed.hpp"

#include "platform/tween.hpp"
#include "track/hand_link.hpp"

namespace Ravelio {

namespace {
constexpr float kLeftScale = 0.05f;  // of its own scale: out of sight, never a degenerate volume
}  // namespace

void SinkOncePassed::on_update() {
  if (sunk_) return;
  const engine::Object* hand = Track::HandObject();
  if (!hand) return;
  const engine::Vec3 at = object().position();
  const float z = hand->position().z;
  // Passed means the hand came from before it: an object that starts behind the hand stays.
  if (z < at.z) ahead_ = true;
  if (!ahead_ || z < at.z + behind) return;
  sunk_ = true;
  auto& tweens = engine::tweens(*engine());
  tweens.move_axis(object(), engine::Axis::Y, at.y - depth, seconds).set_ease(engine::Ease::InQuad);
  // It shrinks as it goes: an object that places itself every frame (a swinging gate) still leaves.
  tweens.scale(object(), object().local_scale() * kLeftScale, seconds).set_ease(engine::Ease::InQuad);
}

}  // namespace Ravelio
