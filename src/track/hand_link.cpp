#include "track/hand_link.hpp"

#include <stdexcept>

#include "player/player_controller_sm.hpp"

namespace Ravelio::Track {

using PlayerController::PlayerControllerSM;

engine::Object* HandObject() {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  return hand ? &hand->object() : nullptr;
}

void HandSetValues(const std::string& value, float amount, bool isMulti) {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) throw std::runtime_error("the scene has no hand (PlayerControllerSM.instance is empty)");
  hand->SetValues(value, amount, isMulti);
}

}  // namespace Ravelio::Track
