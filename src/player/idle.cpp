/*
 * Prepares the hand while the level waits to begin, then starts the run. OnStart records the
 * configured values, loads the high score and upgrades, and colours the beams; OnUpdate switches
 * to Move once the game state is anything but PreGame.
 */
#include <string>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/store_keys.hpp"
#include "platform/prefs.hpp"
#include "player/data_fault.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Idle::OnStart() {
  PlayerControllerSM& hand = *playerControllerSM;
  hand.initMinSwipeClamp = hand.minSwipeClamp;
  hand.initMaxSwipeClamp = hand.maxSwipeClamp;
  hand.initMoveSpeed = hand.moveSpeed;
  hand.highScore = float(engine::prefs(*hand.engine()).get_int(Main::StoreKeys::kHighScore, 0));
  hand.CalculatePower();
  hand.GetUpgradeDatas();
  // Started on the hand, not on this state, as it may still be waiting for gates after Move has
  // begun.
  hand.start_routine(hand.ResizeGroundSide());

  const Main::GameData& data = Main::require(Main::CORE::DATA, "DATA");
  if (int(data.lightingMaterial.size()) < kLevelCount)
    ReportDataFault(
        hand, "lightingMaterial",
        "holds " + std::to_string(data.lightingMaterial.size()) + " entries, needs one per level 0..5");
  // In the other case the stones colour their beams through FixColor.
  if (!data.IsLightingHandCensor())
    for (auto& emitter : hand.laserHands)
      if (emitter) ApplyLightingMaterial(hand, *emitter, hand.currentHandIndex);
}

void Idle::OnUpdate() {
  PlayerControllerSM& hand = *playerControllerSM;
  if (Main::require(Main::CORE::DATA, "DATA").GameState() != Main::GameStates::PreGame)
    hand.ChangeState(std::make_shared<Move>(hand));
}

}  // namespace Ravelio::PlayerController
