// The editor's score: the balance tool's strong and no-input players on one level, the same for the
// same seed, and the player's game beside it untouched.
#include "editing/level_score.hpp"

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "editor_fixture.hpp"
#include "platform/json_parse.hpp"

namespace {

using nlohmann::json;

class Score : public testing_support::EditorTest {};

TEST_F(Score, StrongAndNoInputPlayersFinishTheLevelTheSameWayEachTime) {
  const std::string level = read(testing_support::repo_assets_dir() / "Levels/Level 1.json");
  const json first = engine::json::parse(Ravelio::Editing::ScoreJson(bench(), level, 3));
  ASSERT_TRUE(first["ok"].get<bool>()) << first.dump();
  EXPECT_EQ(engine::json::parse(Ravelio::Editing::ScoreJson(bench(), level, 3)), first);
  for (const char* model : {"strong", "none"}) {
    EXPECT_GT(first[model]["seconds"].get<double>(), 0) << model;
    EXPECT_TRUE(first[model].contains("won")) << model;
  }
  EXPECT_TRUE(first["strong"]["won"].get<bool>());
  EXPECT_GT(first["strong"]["finishRow"].get<int>(), 0);
  EXPECT_GE(first["strong"]["finishRow"].get<int>(), first["none"]["finishRow"].get<int>());
  // The runs leave no manager of theirs in the game's slots.
  EXPECT_FALSE(Ravelio::Main::CORE::DATA);

  const json refused = engine::json::parse(Ravelio::Editing::ScoreJson(bench(), "{\"levelObjects\": []}", 3));
  EXPECT_FALSE(refused["ok"].get<bool>());
  EXPECT_EQ(refused["faults"][0]["field"], "levelObjects");
}

}  // namespace
