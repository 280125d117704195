#pragma once
// HandAC: on every hand model, beside its Animator; the shooting clip's events "ShootEnable" and
// "ShootDisable" switch the hand's beams on (and fire them) and off.
#include <string_view>

#include "platform/animation.hpp"
#include "platform/engine.hpp"

namespace Ravelio::PlayerController {

class HandAC : public engine::Component, public engine::AnimationEventReceiver {
  ENGINE_COMPONENT(HandAC)
 public:
  HandAC() = default;
  HandAC(const HandAC&) = default;

  /// Switches the beams of the slots on and fires them ("Rigid" once per slot); not while idle.
  void ShootEnable();
  /// Switches every beam off.
  void ShootDisable();

  void on_animation_event(std::string_view name) override;
};

}  // namespace Ravelio::PlayerController
