#pragma once
// The phases of a level, in the order the level manager moves through them, and how a run ends.
namespace Ravelio::Main {

enum class GameStates : int {
  PreGame = 0,   ///< loaded, waiting for the start
  Tutorial = 1,  ///< being played while the tutorial is not finished
  OnGame = 2,    ///< being played
  Win = 3,
  Fail = 4,
};

/// Won or lost: the level is over and nothing more is paid in it.
constexpr bool LevelEnded(GameStates s) { return s == GameStates::Win || s == GameStates::Fail; }

/// A hand that stopped at finish row 1 or beyond has won its level; one that stopped at row 0 has
/// lost it, except in the warm-up levels, where reaching the finish is enough. A hand that stopped at
/// no row at all has lost.
constexpr bool FinishRowWins(int row, bool warmUp) { return row >= 1 || (warmUp && row == 0); }

}  // namespace Ravelio::Main
