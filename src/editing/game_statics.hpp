#pragma once
// GameStatics: which engine is the thread's current one, as a value that can be put aside and put
// back.
//
// The game's slots (the CORE registry, the hand's and the finish area's instances) are kept per
// engine and read through the thread's current engine, so a second engine in the same process (a
// level check, a play-test, a scoring run beside the player's own game) has slots of its own. What
// a second engine does take over is being current: an engine becomes current when it builds or
// ticks a scene. The editor's engines run inside a StaticsScope, which makes their engine current
// for the scope's life and puts the player's engine back at its end.
#include "platform/engine.hpp"

namespace Ravelio::Editing {

struct GameStatics {
  engine::Engine* engine = nullptr;  ///< the thread's current engine (left as it is when null)

  /// The current engine.
  [[nodiscard]] static GameStatics Current();
  /// No engine (an engine that has not built a scene yet becomes current when it does).
  [[nodiscard]] static GameStatics Empty() { return {}; }
  /// Makes `engine` current, when set. The engine must be alive.
  void Apply() const;
};

/// Puts the current engine aside and applies `own` for the scope's life; at its end `own` takes the
/// engine that is current then (so the editor's engine is found next time) and the one put aside
/// comes back. Scopes nest.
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
