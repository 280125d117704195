#pragma once
// CORE: the registry of the scene's six managers, its hand and its finish area. Each registers
// itself when it is created; the next scene's overwrite the slots. A slot refers to its component
// without owning it and reads empty once that component is destroyed.
//
// Each engine keeps its own slots (see platform/engine_local.hpp): code reads those of the thread's
// current engine, a manager registers in its own engine's, so games on several threads never see
// each other's managers. The slots outlive scene loads and last as long as their engine.
#include "core/hand.hpp"
#include "platform/engine_local.hpp"

namespace Ravelio::Main {

class SDK;
class FXManager;
class UIManager;
class GameData;
class Debugger;
class LevelManager;

struct CORE {
  static inline engine::EngineRef<::Ravelio::Main::SDK, CORE> SDK;
  static inline engine::EngineRef<FXManager, CORE> FX;
  static inline engine::EngineRef<UIManager, CORE> UI;
  static inline engine::EngineRef<GameData, CORE> DATA;
  static inline engine::EngineRef<Debugger, CORE> DEBUG;  ///< the engine's first Debugger
  static inline engine::EngineRef<LevelManager, CORE> LEVELMANAGER;
  static inline InterfaceSlot<IHand> HAND;
  static inline InterfaceSlot<IFinishArea> FINISH;
};

/// The registered manager of a slot, or an error that names the slot (ends the caller's step).
template <class T>
T& require(const engine::EngineRef<T, CORE>& slot, const char* name);

}  // namespace Ravelio::Main

#include <stdexcept>
#include <string>

template <class T>
T& Ravelio::Main::require(const engine::EngineRef<T, CORE>& slot, const char* name) {
  T* p = slot.get();
  if (!p) throw std::runtime_error(std::string("CORE.") + name + " is not registered");
  return *p;
}
