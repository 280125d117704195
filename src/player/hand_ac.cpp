#include "player/hand_ac.hpp"

#include "player/player_controller_sm.hpp"

namespace Ravelio::PlayerController {

void HandAC::ShootEnable() {
  // Only a running hand fires: not before the run, nor once it has stopped.
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand || !hand->IsRunning()) return;
  hand->FireBeams(true);
}

void HandAC::ShootDisable() {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) return;
  for (auto& emitter : hand->laserHands)
    if (emitter) emitter->set_active(false);
}

void HandAC::on_animation_event(std::string_view name) {
  if (name == "ShootEnable")
    ShootEnable();
  else if (name == "ShootDisable")
    ShootDisable();
}

}  // namespace Ravelio::PlayerController
