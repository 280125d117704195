// The editor's play-test in the page's game: the level given plays in an engine of its own, from the
// z asked for, to its end with the autopilot; the player's game and progress come back untouched.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/web/web_game.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "platform/prefs.hpp"
#include "player/player_controller_sm.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

float hand_z() { return Ravelio::PlayerController::PlayerControllerSM::instance->object().position().z; }

TEST(EditorPlay, PlaysTheLevelFromZToItsEndAndGivesThePlayersGameBack) {
  const auto data = testing_support::temp_dir("editor-play-data");
  const std::filesystem::path assets = testing_support::repo_assets_dir();
  engine::log::Capture quiet;
  web::WebGame game(data, assets, 1);
  game.resize(390, 844);
  for (int i = 0; i < 5; ++i) game.frame(web::WebGame::kStep);
  auto& store = engine::prefs(game.engine());
  store.flush();
  const std::string stored = read(store.path());
  const auto* playerData = Ravelio::Main::CORE::DATA.get();
  const int money = playerData->Money();

  // A broken level plays nothing and names its fault.
  const auto faults = game.play_level("{\"levelObjects\": []}", 0, true);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_FALSE(game.playing_test());
  EXPECT_EQ(Ravelio::Main::CORE::DATA.get(), playerData);

  const std::string level = read(assets / "Levels/Level 1.json");
  ASSERT_TRUE(game.play_level(level, 12, true).empty());
  ASSERT_TRUE(game.playing_test());
  EXPECT_NE(Ravelio::Main::CORE::DATA.get(), playerData);
  EXPECT_FLOAT_EQ(hand_z(), 12);
  auto status = [&] { return nlohmann::json::parse(game.status()); };
  EXPECT_FALSE(status()["playTest"]["finished"].get<bool>());
  int frames = 0;
  while (!status()["playTest"]["finished"].get<bool>() && frames < 60 * 120) {
    game.frame(web::WebGame::kStep);
    ++frames;
  }
  ASSERT_TRUE(status()["playTest"]["finished"].get<bool>()) << status().dump();
  EXPECT_TRUE(status()["playTest"]["won"].get<bool>());
  EXPECT_GT(status()["playTest"]["finishRow"].get<int>(), 0);

  game.stop_play();
  EXPECT_FALSE(game.playing_test());
  EXPECT_EQ(Ravelio::Main::CORE::DATA.get(), playerData);
  EXPECT_TRUE(status()["playTest"].is_null());
  EXPECT_EQ(playerData->Money(), money);
  game.frame(web::WebGame::kStep);
  engine::prefs(game.engine()).flush();
  EXPECT_EQ(read(engine::prefs(game.engine()).path()), stored);
  // Played from the start, the hand stands where the level puts it.
  ASSERT_TRUE(game.play_level(level, 0, false).empty());
  EXPECT_FLOAT_EQ(hand_z(), 0);
  game.stop_play();
}

}  // namespace
