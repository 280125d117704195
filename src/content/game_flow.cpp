/*
 * Drives one level from waiting to its end screen by looking at the game state in every update. In
 * PreGame it waits for a touch, while the level runs it watches for the hand's "Stop" state, and
 * any other state counts as a level that has ended already. Both endings meet in ShowEnd, and
 * ended_ keeps that to a single time.
 */
#include "content/game_flow.hpp"

#include <functional>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/ui_manager.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Content {

namespace {
using Main::CORE;
using Main::GameStates;

bool Running(GameStates s) { return s == GameStates::Tutorial || s == GameStates::OnGame; }

// The search goes from the touched graphic up through its parents, so a touch on an image or text
// inside a button counts as a touch on the button.
bool OnAControl(engine::Engine& e, engine::Vec2 point) {
  for (const auto& hit : e.service<engine::EventSystem>().raycast_all(point))
    if (hit.graphic && hit.graphic->object().get_component_in_parent<engine::Selectable>()) return true;
  return false;
}
}  // namespace

void GameFlow::ToggleSettingsPanel() {
  settingsOpen = !settingsOpen;
  Main::require(CORE::UI, "UI").ToggleSettings(settingsOpen);
}

void GameFlow::on_start() {
  Main::LevelManager& levels = Main::require(CORE::LEVELMANAGER, "LEVELMANAGER");
  levels.OnLevelStart.add(*this, std::function<void(GameFlow&)>([](GameFlow& flow) {
    Main::require(CORE::DATA, "DATA").SetInitials();
    if (flow.shop) flow.shop->set_active(false);
  }));
  if (spinWheel) spinWheel->set_active(true);
  // The scene builds the retry panel active, so it has to be hidden before play.
  if (failPanel) failPanel->set_active(false);
}

bool GameFlow::TouchStartsTheLevel() const {
  engine::Engine& e = *engine();
  for (const auto& finger : e.service<engine::Input>().fingers())
    if (finger.went_down && !OnAControl(e, finger.screen_position)) return true;
  return false;
}

void GameFlow::on_update() {
  // After the end nothing more is done; before it, updates are skipped until both managers exist.
  if (ended_ || !CORE::DATA || !CORE::LEVELMANAGER) return;
  const GameStates state = CORE::DATA->GameState();
  if (state == GameStates::PreGame) {
    if (TouchStartsTheLevel()) CORE::LEVELMANAGER->StartGame();
    return;
  }
  auto* hand = PlayerController::PlayerControllerSM::instance.get();
  if (Running(state)) {
    if (hand && hand->CurrentStateName() == "Stop") EndLevel();
    return;
  }
  // Ended from elsewhere (the debug console, a level given up): the same screens follow.
  ended_ = true;
  ShowEnd(state == GameStates::Win);
}

void GameFlow::EndLevel() {
  // Set before the manager calls, which move the game out of its running states; the next update
  // would otherwise take that for an end from elsewhere and show the screens again.
  ended_ = true;
  auto* hand = PlayerController::PlayerControllerSM::instance.get();
  finishRow = hand ? hand->finishRow : -1;
  const bool won = Main::LevelWonAt(finishRow);
  if (won)
    CORE::LEVELMANAGER->FinishGame();
  else
    CORE::LEVELMANAGER->GameOver();
  ShowEnd(won);
}

void GameFlow::ShowEnd(bool won) {
  engine::Object* success = CORE::UI ? CORE::UI->sucsessGame.get() : nullptr;
  if (won) {
    if (success) success->set_active(true);
    return;
  }
  // The success panel that the stop showed holds nothing for a lost level: its wheel and title go.
  if (success)
    for (const auto& child : success->children()) child->set_active(false);
  if (failPanel) failPanel->set_active(true);
}

}  // namespace Ravelio::Content
