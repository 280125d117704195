#pragma once
// CORE: the registry of the scene's six managers, its hand and its finish area. Each registers
// itself when it is created; the next scene's overwrite the slots. A slot refers to its component
// without owning it and reads empty once that component is destroyed.
#include "core/hand.hpp"
#include "platform/handle.hpp"

namespace Ravelio::Main {

class SDK;
class FXManager;
class UIManager;
class GameData;
class Debugger;
class LevelManager;

struct CORE {
  static inline engine::Ref<::Ravelio::Main::SDK> SDK;
  static inline engine::Ref<FXManager> FX;
  static inline engine::Ref<UIManager> UI;
  static inline engine::Ref<GameData> DATA;
  static inline engine::Ref<Debugger> DEBUG;  ///< the first Debugger ever created
  static inline engine::Ref<LevelManager> LEVELMANAGER;
  static inline InterfaceSlot<IHand> HAND;
  static inline InterfaceSlot<IFinishArea> FINISH;
};

/// The registered manager of a slot, or an error that names the slot (ends the caller's step).
template <class T>
T& require(const engine::Ref<T>& slot, const char* name);

}  // namespace Ravelio::Main

#include <stdexcept>
#include <string>

template <class T>
T& Ravelio::Main::require(const engine::Ref<T>& slot, const char* name) {
  T* p = slot.get();
  if (!p) throw std::runtime_error(std::string("CORE.") + name + " is not registered");
  return *p;
}
