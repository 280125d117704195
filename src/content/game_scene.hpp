#pragma once
// The authored game scene (scene index 1): the managers in the order the game needs them (the UI
// manager before the game data), the HUD and settings panel, the feedback players, the level
// loader and its parent, and the level source.
#include <string>

#include "core/level_manager.hpp"
#include "platform/engine.hpp"

namespace Ravelio::Content {

inline constexpr int kGameScene = 1;

/// Where the scene's levels come from.
struct LevelSource {
  Main::LevelListTypes type = Main::LevelListTypes::LevelDataFromFolder;
  std::string folder = "Levels";  ///< levelFolderPath or levelDataFolderPath
  int startIndexAfterLoop = 0;
  bool customLevel = false;
  int customLevelNo = 0;
};

/// The feedback names the game plays; the scene carries one player for each.
inline constexpr const char* kFeedbackNames[] = {"OnStart", "OnWin",         "OnLose",
                                                 "Stop",    "SoftVibration", "Rigid"};

/// Builds the game scene into `engine` (call from a scene builder).
void BuildGameScene(engine::Engine& engine, const LevelSource& source);

/// Registers the game scene under kGameScene and the game's resource loaders.
void RegisterGame(engine::Engine& engine, LevelSource source = {});

}  // namespace Ravelio::Content
