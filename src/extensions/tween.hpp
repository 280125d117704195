#pragma once
// Two movement helpers on placements (this is not the engine's tween facility).
//
// Supported:
//   - LinearTween: a routine that carries an object from where it is to a target object over a
//     duration, along the spherical interpolation of the two position vectors, then parents it to
//     the target. Start it on a component: `owner.start_routine(Tween::LinearTween(self, target, 0.5f))`;
//     it ends early when `self` is destroyed, and with the owner component.
//   - Follow: one frame's step of an object towards a target at a speed, optionally facing it.
// Not supported: easing, the editor's instant attach (there is no editor mode in the running game).
#include "platform/handle.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace Ravelio::Extentions {

class Tween {
 public:
  Tween() = delete;

  /// Detaches `self` from its parent (world position kept), then every frame sets its world position
  /// to slerp(start, target's current world position, timer) and advances the timer by frame time /
  /// `time` (seconds; a duration of 0 or less ends after one frame). Once the timer reaches 1, `self`
  /// is parented to `target` keeping its world position, which is the last one written (just short of
  /// the target). Ends quietly when `self` is gone; fails (logged by the engine) when `target` is
  /// gone while `self` still needs it.
  [[nodiscard]] static engine::Routine LinearTween(engine::Ref<engine::Object> self,
                                                   engine::Ref<engine::Object> target, float time);

  /// Moves `self` towards `target`'s world position by at most `speed` (world units per second) x
  /// this frame's scaled duration, landing exactly on it when within reach; with `lookAt`, turns
  /// `self` so that its forward axis points at the target (world up kept up; unchanged when on it).
  static void Follow(engine::Object& self, const engine::Object& target, float speed, bool lookAt);
};

}  // namespace Ravelio::Extentions
