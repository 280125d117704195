#include "editing/game_statics.hpp"

namespace Ravelio::Editing {

GameStatics GameStatics::Current() {
  using Main::CORE;
  return {CORE::SDK,  CORE::FX,   CORE::UI,
          CORE::DATA, CORE::DEBUG, CORE::LEVELMANAGER,
          CORE::HAND, CORE::FINISH, PlayerController::PlayerControllerSM::instance,
          FinishSlotMultiplier::instance};
}

void GameStatics::Apply() const {
  using Main::CORE;
  CORE::SDK = sdk;
  CORE::FX = fx;
  CORE::UI = ui;
  CORE::DATA = data;
  CORE::DEBUG = debug;
  CORE::LEVELMANAGER = levelManager;
  CORE::HAND = hand;
  CORE::FINISH = finish;
  PlayerController::PlayerControllerSM::instance = handInstance;
  FinishSlotMultiplier::instance = finishInstance;
}

}  // namespace Ravelio::Editing
