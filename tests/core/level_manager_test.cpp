// Level choice, building and the flow of a level.
#include "game_scene_fixture.hpp"

#include <fstream>

#include "level/level_data.hpp"

using namespace Ravelio::Main;
using Ravelio::Content::LevelSource;

namespace {
/// Registers "Levels/Level i" templates, each with a child named "marker i".
void add_level_templates(engine::Engine& e, int count) {
  for (int i = 0; i < count; ++i) {
    auto tpl = engine::Object::make_template("Level " + std::to_string(i));
    // The single child is what built_index reads the index back from; with a second child the copy
    // would be passed over.
    tpl->create_child("marker " + std::to_string(i));
    e.resources().add_template("Levels/Level " + std::to_string(i), std::move(tpl));
  }
}

// With the default 0, a level past the end goes round the whole list again; a higher value makes
// it repeat only the tail from that index.
LevelSource templates_from_folder(int start_after_loop = 0) {
  LevelSource s;
  s.type = LevelListTypes::TemplateFromFolder;
  s.folder = "Levels";
  s.startIndexAfterLoop = start_after_loop;
  return s;
}

/// The index of the level copy in the scene ("Level i(Clone)" with "marker i").
int built_index(engine::Engine& e) {
  // rfind with position 0 is a prefix test, and the space after "Level" keeps the plain "Level"
  // object, which holds built level data, from matching. substr(7) cuts off "marker ", so "marker
  // 2" gives 2.
  for (auto& r : e.roots())
    if (r->name().rfind("Level ", 0) == 0 && r->child_count() == 1) return std::stoi(r->child(0).name().substr(7));
  // No index is negative, so -1 can stand for a scene without a level copy.
  return -1;
}
}  // namespace

TEST_F(GameSceneTest, FirstPlayShowsLevelOneAndBuildsIndexZero) {
  make_engine();
  // Templates are registered through e, so this comes after make_engine, and before load so that
  // the scene finds them as it comes up.
  add_level_templates(*e, 3);
  load(templates_from_folder());
  EXPECT_EQ(ui().levelText->text(), "Level 1");
  EXPECT_EQ(levels().levelObjectCount, 3);
  EXPECT_EQ(built_index(*e), 0);
  EXPECT_EQ(levels().currentLevel, 0);
}

TEST_F(GameSceneTest, CustomLevelIsPlayedWhateverTheProgressAndWinningStillLevelsUp) {
  store_before_start("LastLevel", 1);
  store_before_start("TutorialFinished", 1);
  make_engine();
  add_level_templates(*e, 6);
  auto source = templates_from_folder();
  source.customLevel = true;
  source.customLevelNo = 4;
  load(source);
  // The shown number is the index plus one, so custom index 4 reads "Level 5".
  EXPECT_EQ(ui().levelText->text(), "Level 5");
  EXPECT_EQ(built_index(*e), 4);
  levels().StartGame();
  levels().FinishGame();
  // The win moves the stored progress from 1 to 2; the custom index 4 has no part in it.
  EXPECT_EQ(data().LastLevel(), 2);
}

TEST_F(GameSceneTest, LevelIndexLoopsOverTheTail) {
  load({}, false);
  auto& lm = levels();
  lm.startIndexAfterLoop = 3;
  // Below 10 the level is its own index. From 10 on the expected index is 3 + (level - 10) % 7,
  // seven being the length of the tail 3 to 9: 16 gives 3 + 6 = 9, 17 gives 3 + 0 = 3, and 24
  // gives 3 again after a second full turn.
  const std::pair<int, int> cases[] = {{0, 0}, {9, 9}, {10, 3}, {11, 4}, {16, 9}, {17, 3}, {24, 3}};
  for (auto [level, index] : cases) {
    lm.currentLevel = level;
    EXPECT_EQ(lm.GetLevelIndex(10), index) << level;
  }
  lm.startIndexAfterLoop = 0;
  lm.currentLevel = 13;
  EXPECT_EQ(lm.GetLevelIndex(10), 3);
  // This is the shortest tail, a single entry, so level 15 can land only on index 9.
  lm.startIndexAfterLoop = 9;
  lm.currentLevel = 15;
  EXPECT_EQ(lm.GetLevelIndex(10), 9);
}

TEST_F(GameSceneTest, LevelNumberFaultsAreReportedWhenTheLevelIsChosen) {
  store_before_start("LastLevel", 5);
  make_engine();
  add_level_templates(*e, 3);
  engine::log::Capture cap;
  load(templates_from_folder(7));  // level 5 of 3 loops from index 7: outside the list
  EXPECT_TRUE(cap.has(engine::log::Level::Error, "startIndexAfterLoop is 7"));
  EXPECT_EQ(built_index(*e), -1);
  EXPECT_EQ(ui().levelText->text(), "Level 6");
  // A negative level throws to the caller, while the start index outside the list was logged and
  // left the scene without a level.
  levels().currentLevel = -1;
  EXPECT_THROW((void)levels().GetLevelIndex(3), std::out_of_range);
}

TEST_F(GameSceneTest, TemplateFromFolderLoadsTheNamedTemplate) {
  store_before_start("LastLevel", 2);
  make_engine();
  add_level_templates(*e, 4);
  int loads = 0;
  // Passing false leaves the first frame to the test, so the listener is attached before the tick
  // that builds the level and raises the event.
  load(templates_from_folder(), false);
  levels().OnLevelLoad.add([&] { ++loads; });
  e->tick(kFrame);
  EXPECT_EQ(built_index(*e), 2);
  EXPECT_EQ(loads, 1);
}

TEST_F(GameSceneTest, EmptySourceBuildsNothingAndRaisesNoLoad) {
  int loads = 0;
  // No template was registered, so the folder gives an empty list. The listener is still attached
  // before the tick, so a count of 0 means that no event was raised, not that one was missed.
  load(templates_from_folder(), false);
  levels().OnLevelLoad.add([&] { ++loads; });
  e->tick(kFrame);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(levels().levelObjectCount, 0);
}

TEST_F(GameSceneTest, LevelDataFromFolderIsBuiltByTheLevelLoader) {
  auto tpl = engine::Object::make_template("Pillar");
  make_engine();
  e->resources().add_template("Templates/Pillar", std::move(tpl));
  std::filesystem::create_directories(assets_dir + "/Levels");
  for (int i = 0; i < 2; ++i) {
    // The stream is local to the loop body and closes at its end, so each file is complete before
    // load reads it.
    std::ofstream f(assets_dir + "/Levels/Level " + std::to_string(i) + ".json");
    f << R"({"levelObjects": [)";
    // File i gets i + 1 pillars, 5 apart on z: file 1 has them at 0 and 5, which the checks on
    // child 1 rely on.
    for (int k = 0; k <= i; ++k)
      f << (k ? "," : "") << R"({"Object": "Templates/Pillar", "RootTransfrom": {"LocalPosition": [0, 0, )" << k * 5
        << "]}}";
    f << "]}";
  }
  store_before_start("LastLevel", 1);
  load();  // the default source: level data from "Levels"
  EXPECT_EQ(levels().levelDataCount, 2);
  auto* parent = e->find("Level");
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(parent->child_count(), 2u);
  // An object built from level data carries the plain template name, without the "(Clone)" of a
  // copied level template.
  EXPECT_EQ(parent->child(1).name(), "Pillar");
  EXPECT_FLOAT_EQ(parent->child(1).local_position().z, 5);
}

TEST_F(GameSceneTest, StartGameEntersTutorialOrOnGame) {
  load();
  int starts = 0;
  levels().OnLevelStart.add([&] { ++starts; });
  levels().StartGame();
  EXPECT_EQ(data().GameState(), GameStates::Tutorial);
  EXPECT_EQ(plays("OnStart"), 1u);
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(analytics().size(), 1u);
  EXPECT_EQ(analytics()[0].level, 1);
  levels().GameOver();  // Tutorial is playing too
  EXPECT_EQ(data().GameState(), GameStates::Fail);

  // The reload takes the game out of Fail, and with the flag stored the next StartGame skips
  // Tutorial.
  store().set_int("TutorialFinished", 1);
  ui().ResetGame();
  e->tick(kFrame);
  e->tick(kFrame);
  levels().StartGame();
  EXPECT_EQ(data().GameState(), GameStates::OnGame);
}

TEST_F(GameSceneTest, FinishGameOnlyFromPlayAndOnce) {
  load();
  int ends = 0;
  levels().OnLevelEnd.add([&] { ++ends; });
  levels().FinishGame();  // PreGame: nothing
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(plays("OnWin"), 0u);
  EXPECT_EQ(data().LastLevel(), 0);
  EXPECT_TRUE(analytics().empty());

  levels().StartGame();
  levels().FinishGame();
  levels().GameOver();  // already won: nothing
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(plays("OnWin"), 1u);
  EXPECT_EQ(plays("OnLose"), 0u);
  EXPECT_EQ(data().GameState(), GameStates::Win);
  EXPECT_EQ(data().LastLevel(), 1);
  // All three events of the level carry its number.
  ASSERT_EQ(analytics().size(), 2u);
  EXPECT_EQ(analytics()[1].kind, engine::AnalyticsEventKind::LevelCompleted);
  // This is the number of the level just won, index 0 plus one, although LastLevel has already
  // moved on.
  EXPECT_EQ(analytics()[1].level, 1);
}

TEST_F(GameSceneTest, GameOverKeepsTheLevelForTheReload) {
  store_before_start("LastLevel", 2);
  load();
  levels().StartGame();
  levels().GameOver();
  EXPECT_EQ(plays("OnLose"), 1u);
  EXPECT_EQ(data().LastLevel(), 2);
  ui().ResetGame();
  e->tick(kFrame);
  e->tick(kFrame);
  EXPECT_EQ(ui().levelText->text(), "Level 3");
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
}

TEST_F(GameSceneTest, AStoredLevelBelowZeroIsPutBackToTheFirstLevelWithAWarning) {
  store_before_start("LastLevel", -3);
  make_engine();
  add_level_templates(*e, 3);
  engine::log::Capture cap;
  load(templates_from_folder());
  EXPECT_TRUE(cap.has(engine::log::Level::Warning, "\"LastLevel\" is -3"));
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0u);
  // The fallback -1 tells a missing key from a stored 0, so this shows that the corrected value
  // was written back.
  EXPECT_EQ(store().get_int("LastLevel", -1), 0);
  EXPECT_EQ(built_index(*e), 0);
  EXPECT_EQ(ui().levelText->text(), "Level 1");
}

TEST_F(GameSceneTest, TheLevelNumberSaturatesAtTheLastOne) {
  store_before_start("LastLevel", 2147483647);
  store_before_start("TutorialFinished", 1);
  make_engine();
  add_level_templates(*e, 3);
  load(templates_from_folder());
  EXPECT_EQ(ui().levelText->text(), "Level 2147483647");
  levels().StartGame();
  levels().FinishGame();
  // One more than 2147483647 would overflow a 32-bit int, which is undefined for signed values in
  // C++, so a win has to leave the number as it is. The shown number, otherwise index plus one,
  // stops at the same limit.
  EXPECT_EQ(data().LastLevel(), 2147483647);
  for (const auto& event : analytics()) EXPECT_EQ(event.level, 2147483647);
}
