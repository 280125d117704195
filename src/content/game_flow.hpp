#pragma once
// GameFlow: the scene's controls around one level, wired as a player expects them.
//
// - The first touch starts the level: a finger that goes down while the game waits in PreGame, on no
//   button or toggle, runs LevelManager.StartGame. The level-start event records the purse at the start
//   (GameData.SetInitials), so the spin wheel counts the level's earnings from there, and hides the
//   upgrade shop for the run.
// - When the hand has stopped, the level ends once: at finish row 1 or beyond it is won (FinishGame,
//   and the spin wheel shows on the success panel); at row 0 it is lost (GameOver; the success panel's
//   wheel and title are hidden and the retry panel, whose button plays the level again, shows).
// - A level ended from elsewhere (the debug console's options, a level given up) shows the same
//   screens: the wheel after a win, the retry panel after a loss.
// - The settings button opens and closes the settings panel.
//
// The row the hand stopped at is the one its stop recorded (PlayerControllerSM.finishRow): the row of
// the first standing capsule it ran into, or the last row for a hand that ran past every row.
#include "platform/engine.hpp"

namespace Ravelio::Content {

class GameFlow : public engine::Component {
  ENGINE_COMPONENT(GameFlow)
 public:
  engine::Ref<engine::Object> shop;       ///< the upgrade shop's buttons (the game data's upgradeItems)
  engine::Ref<engine::Object> spinWheel;  ///< the wheel screen on the success panel
  engine::Ref<engine::Object> failPanel;  ///< the retry panel
  int finishRow = -1;                     ///< the row the hand stopped at; -1 until the level ends
  bool settingsOpen = false;

  GameFlow() = default;
  GameFlow(const GameFlow&) = default;

  /// Opens the settings panel when it is closed and closes it when it is open.
  void ToggleSettingsPanel();

  void on_start() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(shop, spinWheel, failPanel); }

 private:
  [[nodiscard]] bool TouchStartsTheLevel() const;
  void EndLevel();
  void ShowEnd(bool won);
  bool ended_ = false;
};

}  // namespace Ravelio::Content
