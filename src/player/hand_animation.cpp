/*
 * Switches a model's animator between shooting and idling; after either call only the requested
 * trigger is pending.
 */
#include "player/hand_animation.hpp"

namespace Ravelio::PlayerController {

void RequestShoot(engine::Animator& animator) {
  animator.reset_trigger(kIsIdle);
  animator.set_trigger(kIsShoot);
}

void RequestIdle(engine::Animator& animator) {
  animator.reset_trigger(kIsShoot);
  animator.set_trigger(kIsIdle);
}

}  // namespace Ravelio::PlayerController
