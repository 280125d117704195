#pragma once
// The checks of the level order (<assets>/Data/LevelManager.json, a LevelSource) and of the levels it
// names, made before anything is played: the game scene itself builds an empty track, quietly, for a
// level it cannot build, so the command line asks these first.
//
// Levels are named as the level manager chooses them: list index i of the source is the template or
// the level file "<folder>/Level <i>", among as many levels as the folder holds. The two list kinds
// (TemplateList, LevelDataList) have no levels in this game: the scene leaves their lists empty.
// Every fault is an engine::DataError naming the file (the level-order file, a level file, or the
// template's file), and the record and field where there is one.
#include <filesystem>
#include <vector>

#include "content/game_scene.hpp"
#include "platform/error.hpp"
#include "platform/resources.hpp"

namespace Ravelio::Content {

/// The number of levels `source` offers: the level templates or level files under its folder; 0 for
/// the list kinds.
[[nodiscard]] int LevelCount(const engine::Resources& resources, const LevelSource& source);

/// The faults that keep the level at list index `index` from being built: a missing template or level
/// file, one that is not a regular file or cannot be read, the first fault of its text, an empty
/// "levelObjects", records naming templates that do not exist. Reads the level through `resources`,
/// whose cache then serves the game.
[[nodiscard]] std::vector<engine::DataError> CheckLevelAt(engine::Resources& resources,
                                                          const LevelSource& source, int index);

/// The level order's own faults (ReadLevelSource's), which the game itself logs and plays around.
[[nodiscard]] std::vector<engine::DataError> CheckLevelSource(engine::Resources& resources);

/// Before `levels` levels are played in a row from the stored level `lastLevel` (from 0; a custom
/// level replaces it): the level order's faults (ReadLevelSource), a source with no levels, and
/// CheckLevelAt for every list index that the run can reach (each once). Empty when all is sound.
[[nodiscard]] std::vector<engine::DataError> CheckLevelsToPlay(engine::Resources& resources, int lastLevel,
                                                               int levels);

/// What the level order names, for the level designers' check.
struct LevelOrderReport {
  std::vector<engine::DataError> faults;     ///< the level order's own, and each named level missing
  std::vector<std::filesystem::path> files;  ///< the level files it names that exist, in list order
};

/// The level order's faults (ReadLevelSource), a source with no levels, every named level that does
/// not exist, and the level files it names. The files themselves are the caller's to check.
[[nodiscard]] LevelOrderReport CheckLevelOrder(engine::Resources& resources);

}  // namespace Ravelio::Content
