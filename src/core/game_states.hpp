#pragma once
// The phases of a level, in the order the level manager moves through them.
namespace Ravelio::Main {

enum class GameStates : int {
  PreGame = 0,   ///< loaded, waiting for the start
  Tutorial = 1,  ///< being played while the tutorial is not finished
  OnGame = 2,    ///< being played
  Win = 3,
  Fail = 4,
};

}  // namespace Ravelio::Main
