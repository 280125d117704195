#pragma once
// The authored game scene (scene index 1): the managers in the order the game needs them (the UI
// manager before the game data), the HUD with its settings panel (three toggles, the settings button
// and the reset control), the success panel with the spin wheel, the retry panel, the upgrade shop,
// the feedback players, the level loader and its parent, the level source, the hand rig with its
// cameras, and the scene's controls (GameFlow: the first touch starts the level, the stop ends it).
#include <string>

#include "content/designer_tables.hpp"
#include "core/feedback_names.hpp"
#include "core/level_manager.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"

namespace Ravelio::Content {

inline constexpr int kGameScene = 1;

/// Where the scene's levels come from.
struct LevelSource {
  Main::LevelListTypes type = Main::LevelListTypes::LevelDataFromFolder;
  std::string folder = "Levels";  ///< levelFolderPath or levelDataFolderPath
  int startIndexAfterLoop = 0;
  int warmUpLevels = 0;  ///< the first levels, where reaching the finish always wins
  bool customLevel = false;
  int customLevelNo = 0;
  ENGINE_JSON_FIELDS(LevelSource, type, folder, startIndexAfterLoop, warmUpLevels, customLevel, customLevelNo)
};

/// The file under the assets folder that says where the game's levels come from (a LevelSource).
inline constexpr const char* kLevelSourceFile = "Data/LevelManager.json";

/// What the authored scene holds beyond its levels.
struct SceneOptions {
  /// The hand starts with one level-0 stone in slot 0 (power 1). Tests of the hand's own stone
  /// handling turn it off to start from an empty hand.
  bool startingStone = true;
};

/// The level source in `<assets_dir>/Data/LevelManager.json`, the defaults when the file is absent.
/// Throws DataError naming the file and field for a bad file: an unknown level-list type, a folder
/// outside the assets folder (an absolute path, or one with ".."), a startIndexAfterLoop outside
/// 0 .. the number of levels in the folder − 1, or a warmUpLevels or customLevelNo below 0.
[[nodiscard]] LevelSource ReadLevelSource(engine::Resources& resources);

/// The feedback names the game plays; the scene carries one player for each.
inline constexpr const auto& kFeedbackNames = Main::Feedback::kAll;

/// Builds the game scene into `engine` (call from a scene builder) with the designer tables
/// `tables`; needs the registrations of RegisterGame.
void BuildGameScene(engine::Engine& engine, const LevelSource& source, const DesignerTables& tables,
                    const SceneOptions& options = {});

/// Registers the game scene under kGameScene, the game's templates and resource loaders, and reads
/// the designer data (tables, level templates) once. The first form reads the level source from the
/// assets (ReadLevelSource; a bad file is logged and the defaults are used).
void RegisterGame(engine::Engine& engine);
void RegisterGame(engine::Engine& engine, LevelSource source, SceneOptions options = {});

}  // namespace Ravelio::Content
