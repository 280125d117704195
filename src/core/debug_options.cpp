/*
 * Adds the game's entries to the debug console. The handlers keep no copy of a value: they read
 * and write the store, or look up a manager through CORE, at the moment they are used, so an
 * action fails with require's error while its manager is absent.
 */
#include "core/debug_options.hpp"

#include <algorithm>

#include "core/level_manager.hpp"
#include "core/store_keys.hpp"
#include "core/ui_manager.hpp"
#include "platform/debug_console.hpp"
#include "platform/prefs.hpp"

namespace Ravelio::Main {

namespace {
// Both handlers keep the key as a bare pointer, so pass a string that outlives them, such as a
// constant.
void add_non_negative_int(engine::DebugConsole& console, engine::Engine& e, engine::Component& owner,
                          const char* category, const char* key) {
  console.add_int(
      category, key, [&e, key] { return std::max(0, engine::prefs(e).get_int(key, 0)); },
      [&e, key](int value) { engine::prefs(e).set_int(key, std::max(0, value)); }, &owner);
}
}  // namespace

void AddDebugOptions(engine::Engine& e, engine::Component& owner) {
  auto& console = e.service<engine::DebugConsole>();
  console.add_action("Set Level", "Reset", [] { require(CORE::UI, "UI").ResetGame(); }, &owner);
  add_non_negative_int(console, e, owner, "Set Level", Main::StoreKeys::kLastLevel);
  // Only a stored 1 counts as finished; a stored 2 would show as off.
  console.add_bool(
      "Set Level", Main::StoreKeys::kTutorialFinished, [&e] { return engine::prefs(e).get_int(Main::StoreKeys::kTutorialFinished, 0) == 1; },
      [&e](bool value) { engine::prefs(e).set_int(Main::StoreKeys::kTutorialFinished, value ? 1 : 0); }, &owner);
  console.add_action("Level Manager", "FinishGame", [] { require(CORE::LEVELMANAGER, "LEVELMANAGER").FinishGame(); },
                     &owner);
  console.add_action("Level Manager", "GameOver", [] { require(CORE::LEVELMANAGER, "LEVELMANAGER").GameOver(); },
                     &owner);
  add_non_negative_int(console, e, owner, "Settings", Main::StoreKeys::kMoney);
}

}  // namespace Ravelio::Main
