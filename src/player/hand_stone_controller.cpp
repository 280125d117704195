#include "player/hand_stone_controller.hpp"

#include "player/electric.hpp"

namespace Ravelio::PlayerController {

void HandStoneController::FixColor() {}
void HandStoneController::on_start() {
  if (myElectric) FixColor();
}

}  // namespace Ravelio::PlayerController
