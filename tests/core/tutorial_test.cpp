// The tutorial frame and the debug console options.
#include "game_scene_fixture.hpp"

#include <fstream>

#include "core/tutorial.hpp"
#include "platform/debug_console.hpp"

using namespace Ravelio::Main;
using engine::log::Level;

namespace {
// The tests find the warning by this text, so it has to stay in step with what the tutorial logs.
constexpr const char* kBypass = "Tutorial bybass gecmek icin CORE.Data.TutorialFinished alaninin True yapin.";
}

TEST_F(GameSceneTest, FreshDeviceRunsTheTutorialOnce) {
  load();
  auto* tutorial = e->find_first<Ravelio::Tutorial::TutorialSM>();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->CurrentStateName(), "Empty");
  // The capture starts after load, so the counts below cover only what StartGame causes.
  engine::log::Capture cap;
  levels().StartGame();
  EXPECT_EQ(data().GameState(), GameStates::Tutorial);
  EXPECT_EQ(cap.count(Level::Warning, "Walk Tutorial Started"), 1u);
  EXPECT_EQ(cap.count(Level::Warning, kBypass), 1u);
  EXPECT_EQ(tutorial->CurrentStateName(), "Walk");
  // A second start makes a new Walk: the old one stops, the new one warns again.
  levels().StartGame();
  EXPECT_EQ(cap.count(Level::Warning, "Walk Tutorial Started"), 2u);
  EXPECT_EQ(tutorial->PrevStateName(), "Walk");
  // Both states are named "Walk", so only comparing the objects shows that the second start made a
  // new one.
  EXPECT_NE(tutorial->currentState, tutorial->previousState);
}

TEST_F(GameSceneTest, FinishedTutorialStaysSilent) {
  store_before_start("TutorialFinished", 1);
  load();
  engine::log::Capture cap;
  levels().StartGame();
  EXPECT_EQ(data().GameState(), GameStates::OnGame);
  EXPECT_EQ(cap.count(Level::Warning), 0u);
  // No state name at all means that StartGame did not send the machine into Walk.
  EXPECT_FALSE(e->find_first<Ravelio::Tutorial::TutorialSM>()->StateName().has_value());
}

TEST_F(GameSceneTest, FlagSetWhileWaitingGivesOnGameButTheListenerStillWalks) {
  load();
  // The flag arrives after load, unlike in the test above. StartGame reads it and picks OnGame,
  // but the tutorial was already listening from the load and starts its walk anyway.
  store().set_int("TutorialFinished", 1);  // as the debug console's option would
  engine::log::Capture cap;
  levels().StartGame();
  EXPECT_EQ(data().GameState(), GameStates::OnGame);
  EXPECT_EQ(cap.count(Level::Warning, "Walk Tutorial Started"), 1u);
}

// Turns the debug console on through the remote configuration. The file has to be in place before
// a test calls load, and the base SetUp runs first because the file goes into its assets_dir. The
// unnamed stream closes at the end of its statement, so the text is fully written by then.
class DebugOptionsTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    std::ofstream(assets_dir + "/remote_config.json") << R"({"Debugger": true})";
  }
  // The service is looked up in the engine on each call, so e must exist: call this after load.
  engine::DebugConsole& console() { return e->service<engine::DebugConsole>(); }
};

TEST_F(DebugOptionsTest, SixOptionsInTheirCategories) {
  load();
  EXPECT_TRUE(console().is_initialized());
  std::vector<std::pair<std::string, std::string>> listed;
  for (auto& o : console().options()) listed.emplace_back(o.category, o.name);
  // Comparing vectors checks the order of the options as well as their names and categories.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"Set Level", "Reset"},
                                                                      {"Set Level", "LastLevel"},
                                                                      {"Set Level", "TutorialFinished"},
                                                                      {"Level Manager", "FinishGame"},
                                                                      {"Level Manager", "GameOver"},
                                                                      {"Settings", "Money"}}));
}

TEST_F(DebugOptionsTest, IntegerOptionsNeverGoBelowZero) {
  load();
  console().set_int("Money", -5);
  // -5 is stored as 0; the fallback -1 would show if nothing had been written.
  EXPECT_EQ(store().get_int("Money", -1), 0);
  console().set_int("Money", 300);
  EXPECT_EQ(*console().get_int("Money"), 300);
  EXPECT_EQ(data().Money(), 0);  // the running game keeps its purse until the next load
  // Writing to the store directly goes round the console's limit on writing, so this checks the
  // limit on reading: a stored -3 reads as 0.
  store().set_int("LastLevel", -3);
  EXPECT_EQ(*console().get_int("LastLevel"), 0);
  console().set_int("LastLevel", 7);
  // Unlike Money, a new LastLevel shows in the running game's data at once.
  EXPECT_EQ(data().LastLevel(), 7);
  console().set_bool("TutorialFinished", true);
  EXPECT_EQ(store().get_int("TutorialFinished", 0), 1);
  EXPECT_TRUE(*console().get_bool("TutorialFinished"));
}

TEST_F(DebugOptionsTest, LevelActionsFollowTheLevelRules) {
  load();
  console().run("FinishGame");  // PreGame: nothing
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
  EXPECT_EQ(data().LastLevel(), 0);
  levels().StartGame();
  console().run("GameOver");
  EXPECT_EQ(data().GameState(), GameStates::Fail);
  // Reset reloads the scene, and the tick lets the new one replace the failed game before its
  // state is read.
  console().run("Reset");
  e->tick(kFrame);
  EXPECT_EQ(data().GameState(), GameStates::PreGame);  // a new scene's game data
}
