/*
 * Moves objects by frame time, either over a fixed duration in a routine that spans frames or by
 * one speed-limited step per call. The routine holds handles and checks them again after each
 * wait, since either object can be destroyed between frames.
 */
#include "extensions/tween.hpp"

#include <stdexcept>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace Ravelio::Extentions {
namespace {

engine::Object& require_target(const engine::Ref<engine::Object>& target) {
  if (!target) throw std::runtime_error("LinearTween: the target object no longer exists");
  return *target;
}

}  // namespace

engine::Routine Tween::LinearTween(engine::Ref<engine::Object> self, engine::Ref<engine::Object> target,
                                   float time) {
  if (!self) co_return;
  const engine::Vec3 start = self->position();
  self->set_parent(nullptr, true);
  float timer = 0;
  while (true) {
    if (!self) co_return;
    self->set_position(engine::slerp(start, require_target(target).position(), timer));
    const float dt = self->engine() ? self->engine()->time().delta_time : 0.0f;
    // With a time of 0.25 and frames of 0.0625 s, the positions are written at 0, 0.25, 0.5 and
    // 0.75; the timer then reaches 1 and the parenting follows without another write.
    timer += time > 0 ? dt / time : 1.0f;
    co_await engine::wait_frame();
    if (!self) co_return;
    if (timer >= 1) {
      self->set_parent(&require_target(target), true);
      co_return;
    }
  }
}

void Tween::Follow(engine::Object& self, const engine::Object& target, float speed, bool lookAt) {
  const float dt = self.engine() ? self.engine()->time().delta_time : 0.0f;
  const engine::Vec3 goal = target.position();
  self.set_position(engine::move_towards(self.position(), goal, speed * dt));
  if (!lookAt) return;
  // Measured after the move, so on landing it is zero and gives no direction to look along.
  const engine::Vec3 direction = goal - self.position();
  if (direction.sqr_length() > 1e-12f) self.set_rotation(engine::Quat::look_rotation(direction));
}

}  // namespace Ravelio::Extentions
