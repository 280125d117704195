#include "core/core.hpp"
#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/ui_manager.hpp"
#include "platform/input.hpp"
#include "platform/tween.hpp"
#include "player/hand_ac.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Stop::OnStart() {
  PlayerControllerSM& hand = *playerControllerSM;
  if (Main::CORE::FX) Main::CORE::FX->Play(Main::Feedback::kStop);
  hand.engine()->service<engine::Tweens>().stop_all();

  // The level's end is decided before anything is paid: a stop at a winning row pays the finish
  // money and shows the success panel; a stop at row 0 (a loss past the warm-up levels) only freezes the hand. A level that
  // was ended elsewhere pays nothing more (the level number may already be the next one's).
  Main::GameData* data = Main::CORE::DATA.get();
  const Main::GameStates state = data ? data->GameState() : Main::GameStates::PreGame;
  const bool ended = Main::LevelEnded(state);
  const bool won = ended ? state == Main::GameStates::Win : Main::LevelWonAt(hand.finishRow);
  if (data && won && !ended) {
    const int level = Main::SaturatingAdd(data->LastLevel(), 1);
    data->Earn(data->defaultFinishGiveMoney * float(level));
  }
  if (won && Main::CORE::UI) {
    if (Main::CORE::UI->panelGame) Main::CORE::UI->panelGame->set_active(false);
    if (Main::CORE::UI->sucsessGame) Main::CORE::UI->sucsessGame->set_active(true);
  }

  // Every model freezes, also one still shrinking away after a model change, and no beam stays on.
  for (auto& model : hand.handObjects) {
    if (!model) continue;
    if (auto* animator = model->get_component<engine::Animator>()) animator->set_enabled(false);
    if (auto* events = model->get_component<HandAC>()) events->set_enabled(false);
    if (model->child_count() > 0)
      for (auto& emitter : model->child(0).children()) emitter->set_active(false);
  }
  if (auto* touch = hand.object().get_component<engine::TouchInput>()) touch->set_enabled(false);
  for (auto& emitter : hand.laserHands)
    if (emitter) emitter->set_active(false);
}

}  // namespace Ravelio::PlayerController
