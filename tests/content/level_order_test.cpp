// The level order of the game's assets: the game itself refuses a folder outside the assets folder
// and reads its levels from "Levels" instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/level_manager.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(LevelSource, TheGameRefusesAFolderOutsideTheAssetsAndReadsTheLevelsFolder) {
  const fs::path dir = testing_support::temp_dir("level-source-folder");
  fs::copy(testing_support::repo_assets_dir(), dir, fs::copy_options::recursive);
  for (const char* folder : {"../Levels", "/tmp", "Levels/../.."}) {
    SCOPED_TRACE(folder);
    std::ofstream(fs::path(dir) / "Data" / "LevelManager.json", std::ios::trunc)
        << R"({"type": 3, "folder": ")" << folder << R"("})";
    engine::log::Capture log;
    engine::Engine e({fs::path(dir) / "data", dir, 1});
    Ravelio::Content::RegisterGame(e);
    EXPECT_EQ(
        log.count(engine::log::Level::Error, "field \"folder\": must be a folder inside the assets folder"),
        1u);
    e.load_scene_now(Ravelio::Content::kGameScene);
    e.tick(1.0f / 60);
    EXPECT_EQ(Ravelio::Main::CORE::LEVELMANAGER->levelDataFolderPath, "Levels");
  }
}

}  // namespace
