#include "player/hand_stone_controller.hpp"

#include "player/data_fault.hpp"
#include "player/electric.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::PlayerController {

void HandStoneController::FixColor() {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand) {
    ReportDataFault(*this, "PlayerControllerSM.instance", "no hand in the scene");
    return;
  }
  hand->CalculatePower();

  // The slot this stone sits in; a stone outside the slots binds to the main beam.
  int index = 0;
  const engine::Object* parent = object().parent();
  for (std::size_t i = 0; i < hand->stoneSlots.size(); ++i)
    if (parent && hand->stoneSlots[i] == parent) {
      index = int(i);
      break;
    }
  slotID = index;

  engine::Object* emitter =
      std::size_t(index) < hand->laserHands.size() ? hand->laserHands[std::size_t(index)].get() : nullptr;
  if (!emitter) {
    ReportDataFault(*this, "laserHands", "no beam emitter for slot " + std::to_string(index));
    myElectric.reset();
    return;
  }
  myElectric = emitter->get_component<::Electric>();
  ApplyLightingMaterial(*this, *emitter, stoneLevel);
  hand->KeepContinuousFire();  // a new stone's beam joins continuous fire at once
}

void HandStoneController::on_start() {
  if (myElectric) FixColor();
}

}  // namespace Ravelio::PlayerController
