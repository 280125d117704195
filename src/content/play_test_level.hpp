#pragma once
// A play-test: the game with one given level in place of its level order, for the level editor's
// play button and scores and for `ravelio play --level`. The level is registered as an in-memory
// level file "<kPlayTestFolder>/Level 0" and played as the scene's custom level, so every new scene
// (a retry, the next level after a win) plays it again; the stored progress still counts the wins.
#include <memory>

#include "level/level_data.hpp"
#include "platform/engine.hpp"

namespace Ravelio::Content {

/// The resource folder of the play-test's level; no assets folder has it.
inline constexpr const char* kPlayTestFolder = "PlayTest";

/// Registers the game (RegisterGame) on `engine` with `level` as its one level.
void RegisterPlayTest(engine::Engine& engine, std::shared_ptr<Tools::LevelEditor::LevelData> level);

/// Puts the hand of the scene in play at world z `z` (its x and height kept), with the cameras that
/// follow it; false when the scene has no hand. Call after the scene's first frame (which builds the
/// level) and before the level starts.
bool PlaceHandAt(engine::Engine& engine, float z);

}  // namespace Ravelio::Content
