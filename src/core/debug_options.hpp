#pragma once
// The game's options in the in-game debug console: level number, tutorial flag and money (all in
// the store), a scene reload, and ending the running level as won or lost.
//
//   "Set Level":     Reset (action), LastLevel (int), TutorialFinished (bool)
//   "Level Manager": FinishGame (action), GameOver (action)
//   "Settings":      Money (int)
// Integer options show a negative stored value as 0 and store negative input as 0.
#include "platform/engine.hpp"

namespace Ravelio::Main {

/// Adds the six options to the engine's debug console; `owner` bounds their lifetime.
void AddDebugOptions(engine::Engine& engine, engine::Component& owner);

}  // namespace Ravelio::Main
