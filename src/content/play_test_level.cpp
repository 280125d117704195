/*
 * Sets up the game with a single in-memory level and moves the hand along the track for a test.
 */
#include "content/play_test_level.hpp"

#include "content/game_scene.hpp"
#include "core/level_manager.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Content {

void RegisterPlayTest(engine::Engine& e, std::shared_ptr<Tools::LevelEditor::LevelData> level) {
  LevelSource source;
  source.type = Main::LevelListTypes::LevelDataFromFolder;
  source.folder = kPlayTestFolder;
  source.customLevel = true;
  source.customLevelNo = 0;
  RegisterGame(e, source);
  // The folder and number must match those in source, or the game would look for its custom level
  // under another path.
  e.resources().add_asset(Main::LevelPath(kPlayTestFolder, 0), std::move(level));
}

bool PlaceHandAt(engine::Engine&, float z) {
  auto* hand = PlayerController::PlayerControllerSM::instance.get();
  if (!hand) return false;
  engine::Object& o = hand->object();
  engine::Vec3 at = o.position();
  at.z = z;
  o.set_position(at);
  return true;
}

}  // namespace Ravelio::Content
