#include "player/hand_ac.hpp"

namespace Ravelio::PlayerController {

void HandAC::ShootEnable() {}
void HandAC::ShootDisable() {}
void HandAC::on_animation_event(std::string_view name) {
  if (name == "ShootEnable")
    ShootEnable();
  else if (name == "ShootDisable")
    ShootDisable();
}

}  // namespace Ravelio::PlayerController
