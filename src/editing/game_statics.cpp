/*
 * Reads and sets the thread's current engine; applying null changes nothing.
 */
#include "editing/game_statics.hpp"

namespace Ravelio::Editing {

GameStatics GameStatics::Current() { return {engine::Engine::current()}; }

void GameStatics::Apply() const {
  if (engine) engine->make_current();
}

}  // namespace Ravelio::Editing
