#pragma once
// GameStatics: the game's process-wide slots (the CORE registry, the hand's and the finish area's
// instances) as one value that can be put aside and put back.
//
// A scene's managers register themselves in these slots when they are made, so a second engine in
// the same process (a level check, a play-test, a scoring run beside the player's own game) takes
// the slots over. The editor's engines run inside a StaticsScope: it puts the slots of the engine
// in play aside, lets the editor's engine use its own, and puts the first ones back at its end.
#include "core/core.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Editing {

struct GameStatics {
  engine::Ref<Main::SDK> sdk;
  engine::Ref<Main::FXManager> fx;
  engine::Ref<Main::UIManager> ui;
  engine::Ref<Main::GameData> data;
  engine::Ref<Main::Debugger> debug;
  engine::Ref<Main::LevelManager> levelManager;
  Main::InterfaceSlot<Main::IHand> hand;
  Main::InterfaceSlot<Main::IFinishArea> finish;
  engine::Ref<PlayerController::PlayerControllerSM> handInstance;
  engine::Ref<FinishSlotMultiplier> finishInstance;

  /// The slots as they are now.
  [[nodiscard]] static GameStatics Current();
  /// Empty slots (an engine that has not built a scene yet).
  [[nodiscard]] static GameStatics Empty() { return {}; }
  /// Writes these into the process-wide slots.
  void Apply() const;
};

/// Puts the current slots aside and applies `own` for the scope's life; at its end `own` takes the
/// slots as the scope leaves them (so the editor's engine finds its managers next time) and the slots
/// put aside come back. Scopes nest.
class StaticsScope {
 public:
  explicit StaticsScope(GameStatics& own) : own_(own), saved_(GameStatics::Current()) { own_.Apply(); }
  ~StaticsScope() {
    own_ = GameStatics::Current();
    saved_.Apply();
  }
  StaticsScope(const StaticsScope&) = delete;
  StaticsScope& operator=(const StaticsScope&) = delete;

 private:
  GameStatics& own_;
  GameStatics saved_;
};

}  // namespace Ravelio::Editing
