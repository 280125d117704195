// The authored game scene and its controls: what the scene holds at the start, the first touch that
// starts a level, the stop that ends it once as a win or a loss, the spin wheel's claim and refusal,
// the retry, and the settings' controls. Real scenes with a short level in a temp assets folder.
#include "content/game_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/feedback_effects.hpp"
#include "content/finish_area.hpp"
#include "content/hand_rig.hpp"
#include "content/obstacle_templates.hpp"
#include "content/upgrade_shop.hpp"
#include "core/game_scene_fixture.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "player/hand_stone_controller.hpp"
#include "player/player_controller_sm.hpp"
#include "progression/spin_wheel.hpp"
#include "progression/upgrade_button.hpp"
#include "progression/upgrade_data.hpp"
#include "support/level_authoring.hpp"

namespace content = Ravelio::Content;
namespace fs = std::filesystem;
using Ravelio::Main::GameStates;

namespace {

class GameFlowTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    scene.startingStone = true;  // the authored hand
    fs::copy(testing_support::repo_assets_dir() / "Upgrades", fs::path(assets_dir) / "Upgrades");
    fs::create_directories(fs::path(assets_dir) / "Levels");
    engine::Engine probe(engine::EngineConfig{data_dir, assets_dir, 1});
    content::RegisterGame(probe);
    testing_support::LevelAuthor author(probe.resources());
    author.add(content::kFinishLinePath, {0, 0, 4});
    author.add(content::kFinishAreaPath, {0, 0, 6});
    author.write(assets_dir, "Level 0");
    author.write(assets_dir, "Level 1");
  }

  Ravelio::PlayerController::PlayerControllerSM& hand() {
    return *Ravelio::PlayerController::PlayerControllerSM::instance;
  }
  content::GameFlow& flow() { return *e->find_first<content::GameFlow>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->tick(kFrame);
  }
  /// A finger down at a screen point in the next frame, lifted in the one after.
  void tap(engine::Vec2 at) {
    auto& input = e->service<engine::Input>();
    input.touch_down(1, at);
    frames(1);
    input.touch_up(1);
    frames(1);
  }
  bool press(const char* path) {
    engine::Object* o = e->find("Canvas")->find(path);
    return o && o->get_component<engine::Button>() && o->get_component<engine::Button>()->click();
  }
  /// Runs until the level has ended (at most 60 simulated seconds).
  void play_out() {
    for (int i = 0;
         i < 3000 && (data().GameState() == GameStates::Tutorial || data().GameState() == GameStates::OnGame);
         ++i)
      e->tick(kFrame);
  }
  static constexpr engine::Vec2 kMiddle{540, 960};
};

TEST_F(GameFlowTest, TheSceneHoldsTheAuthoredGame) {
  store_before_start("LastLevel", 1);  // past the first level the shop shows
  load();
  EXPECT_EQ(hand().handObjects.size(), std::size_t(content::kHandModelCount));
  ASSERT_EQ(hand().stones.size(), 1u);
  EXPECT_EQ(hand().stones[0]->stoneLevel, 0);
  EXPECT_EQ(hand().stones[0]->object().parent(), hand().stoneSlots[0].get());
  EXPECT_EQ(hand().power, 1);
  EXPECT_TRUE(hand().mainPlayerFollowCamera && hand().finishCamera);

  for (const char* name : content::kFeedbackNames)
    EXPECT_EQ(e->find("Managers")->find("FX")->find(name) != nullptr, true) << name;
  auto* fx = Ravelio::Main::CORE::FX.get();
  ASSERT_NE(fx, nullptr);
  for (const char* name : content::kFeedbackNames) EXPECT_TRUE(fx->List().count(name)) << name;

  std::vector<std::string> upgrades;
  for (auto* b : e->find_all<Ravelio::Tools::UpgradeSystem::UpgradeButton>())
    upgrades.push_back(b->UpgradeData->UpgradeName);
  EXPECT_EQ(upgrades, (std::vector<std::string>{"Fire Rate", "Fire Range"}));
  EXPECT_TRUE(data().upgradeItems->active_in_hierarchy());
  EXPECT_FALSE(ui().sucsessGame->active_self());
  EXPECT_FALSE(flow().failPanel->active_self());
  EXPECT_EQ(flow().spinWheel->parent(), ui().sucsessGame.get());
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}

TEST_F(GameFlowTest, TheFirstTouchOffTheControlsStartsTheLevelAndRecordsThePurse) {
  store_before_start("LastLevel", 1);
  store_before_start("Money", 3000);
  load();
  // A touch on a shop button buys, it does not start the level.
  auto* first = e->find_all<Ravelio::Tools::UpgradeSystem::UpgradeButton>()[0];
  engine::Object& press_area = first->button->object();
  const engine::Vec3 at = press_area.position();
  tap({at.x, at.y});
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
  EXPECT_EQ(data().Money(), 3000 - first->UpgradeData->defaultUpgradeData[0].Price);  // its first level
  EXPECT_EQ(hand().CurrentStateName(), "Idle");

  tap(kMiddle);
  EXPECT_EQ(data().GameState(), GameStates::Tutorial);
  EXPECT_EQ(data().totalMoneyFromLevel(), 0);  // counted from the purse at the start
  EXPECT_FALSE(data().upgradeItems->active_self());
  EXPECT_EQ(hand().CurrentStateName(), "Move");
  EXPECT_EQ(plays("OnStart"), 1u);
  tap(kMiddle);  // later touches steer, they start nothing
  EXPECT_EQ(plays("OnStart"), 1u);
}

TEST_F(GameFlowTest, AStopPastTheFirstRowWinsOnceAndTheClaimPaysTheBonusAndGoesOn) {
  load();
  tap(kMiddle);
  play_out();
  ASSERT_EQ(data().GameState(), GameStates::Win);
  EXPECT_GE(flow().finishRow, 1);
  EXPECT_EQ(store().get_int("HIGH_SCORE", -1), flow().finishRow);
  EXPECT_EQ(store().get_int("LastLevel", -1), 1);
  EXPECT_TRUE(flow().spinWheel->active_in_hierarchy());
  EXPECT_FALSE(flow().failPanel->active_self());
  frames(60);
  EXPECT_EQ(plays("OnWin"), 1u);
  EXPECT_EQ(store().get_int("LastLevel", -1), 1);  // once

  const int earned = data().totalMoneyFromLevel();
  const int purse = data().Money();
  ASSERT_GT(earned, 0);
  auto& wheel = *flow().spinWheel->get_component<Ravelio::Tools::SpinWheel::SpinWheel>();
  const float multiplier = wheel.handle->multiplier;
  ASSERT_TRUE(press("SucsessGame/Spin Wheel/ClaimButton"));
  EXPECT_EQ(store().get_int("Money", -1), purse + int(float(earned) * multiplier));
  frames(2);  // the scene loads anew at the end of the frame and builds the next level in the next
  EXPECT_EQ(levels().currentLevel, 1);
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
  EXPECT_EQ(data().Money(), purse + int(float(earned) * multiplier));
}

// Every feedback carries the steps a front end plays, and the moments of a level cue their sounds.
TEST_F(GameFlowTest, FeedbacksCarryTheirStepsAndALevelCuesItsMoments) {
  load();
  for (const content::FeedbackEffect& effect : content::kFeedbackEffects) {
    const auto* fx = e->find("Managers")->find("FX")->find(std::string(effect.name));
    ASSERT_NE(fx, nullptr) << effect.name;
    EXPECT_FALSE(fx->get_component<engine::FeedbackPlayer>()->steps.empty()) << effect.name;
  }
  tap(kMiddle);
  play_out();
  ASSERT_EQ(data().GameState(), GameStates::Win);
  frames(120);  // the wheel turns under its arrow
  using namespace Ravelio::Main;
  for (std::string_view cue : {Cues::BeamHit, Cues::CapsuleBurst, Cues::Coin, Cues::WheelTick})
    EXPECT_GT(e->service<engine::FeedbackRecord>().count(cue), 0u) << cue;
  EXPECT_EQ(plays("OnStart"), 1u);
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}

TEST_F(GameFlowTest, ARefusedWheelKeepsThePurseAndGoesOn) {
  load();
  tap(kMiddle);
  play_out();
  ASSERT_EQ(data().GameState(), GameStates::Win);
  const int purse = data().Money();
  ASSERT_TRUE(press("SucsessGame/Spin Wheel/RefuseButton"));
  frames(2);
  EXPECT_EQ(levels().currentLevel, 1);
  EXPECT_EQ(data().Money(), purse);
}

TEST_F(GameFlowTest, AStopAtTheFirstRowLosesPaysNothingAndTheRetryPlaysTheLevelAgain) {
  scene.startingStone = false;  // no power: the beams break nothing
  store_before_start("Money", 300);
  load();
  data().defaultFinishGiveMoney = 100;
  tap(kMiddle);
  play_out();
  ASSERT_EQ(data().GameState(), GameStates::Fail);
  EXPECT_EQ(flow().finishRow, 0);
  EXPECT_EQ(data().Money(), 300);  // a lost level pays no finish money: no farming by losing
  EXPECT_EQ(store().get_int("Money", -1), 300);
  EXPECT_EQ(plays("OnLose"), 1u);
  EXPECT_EQ(plays("OnWin"), 0u);
  EXPECT_TRUE(flow().failPanel->active_in_hierarchy());
  EXPECT_FALSE(flow().spinWheel->active_in_hierarchy());
  EXPECT_EQ(store().get_int("LastLevel", 0), 0);
  ASSERT_TRUE(press("FailPanel/RetryButton"));
  frames(2);
  EXPECT_EQ(levels().currentLevel, 0);
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
}

TEST_F(GameFlowTest, InTheWarmUpLevelsAStopAtTheFirstRowStillWins) {
  // The first level of the order is a warm-up one; the second and a custom first level are not.
  struct Case {
    const char* name;
    int lastLevel;
    bool custom, wantWin;
  };
  for (Case c : {Case{"warm-up", 0, false, true}, Case{"past it", 1, false, false},
                 Case{"custom", 0, true, false}}) {
    SCOPED_TRACE(c.name);
    scene.startingStone = false;  // no power: the hand stops at row 0
    store_before_start("LastLevel", c.lastLevel);
    store_before_start("Money", 300);
    content::LevelSource source;
    source.warmUpLevels = 1;
    source.customLevel = c.custom;
    load(source);
    data().defaultFinishGiveMoney = 100;
    tap(kMiddle);
    play_out();
    EXPECT_EQ(flow().finishRow, 0);
    EXPECT_EQ(data().GameState(), c.wantWin ? GameStates::Win : GameStates::Fail);
    EXPECT_EQ(data().Money(), c.wantWin ? 400 : 300);  // the finish money of level 1
    EXPECT_EQ(flow().spinWheel->active_in_hierarchy(), c.wantWin);
    e.reset();
  }
}

TEST_F(GameFlowTest, TheSettingsButtonFoldsThePanelAndTheResetControlLoadsTheSceneAnew) {
  load();
  auto* fps_panel = ui().fpsPanel->get_component<engine::RectTransform>();
  ASSERT_TRUE(press("Settings/SettingsButton"));
  frames(20);
  EXPECT_EQ(fps_panel->anchored_position(), (engine::Vec2{150, -600}));
  ASSERT_TRUE(press("Settings/SettingsButton"));
  frames(20);
  EXPECT_EQ(fps_panel->anchored_position(), (engine::Vec2{150, -300}));

  const auto* before = Ravelio::Main::CORE::LEVELMANAGER.get();
  ASSERT_TRUE(press("Settings/ResetButton"));
  frames(1);
  EXPECT_NE(Ravelio::Main::CORE::LEVELMANAGER.get(), before);
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
}

TEST_F(GameFlowTest, ALevelWonFromElsewhereMidRunFreezesTheHandAndPaysNothingMore) {
  load();
  data().defaultFinishGiveMoney = 100;
  tap(kMiddle);
  const int purse = data().Money();
  levels().FinishGame();  // the debug console's option, say, well before the finish
  frames(1);
  EXPECT_EQ(hand().CurrentStateName(), "Stop");
  const float z = hand().object().position().z;
  frames(300);  // long enough to have run through the finish
  EXPECT_EQ(hand().object().position().z, z);
  EXPECT_EQ(data().Money(), purse);
  EXPECT_EQ(store().get_int("Money", 0), purse);
  EXPECT_EQ(store().get_int("LastLevel", -1), 1);
  auto& wheel = *flow().spinWheel->get_component<Ravelio::Tools::SpinWheel::SpinWheel>();
  EXPECT_EQ(wheel.moneyText->text(), "+0");  // the offer does not climb
  EXPECT_TRUE(flow().spinWheel->active_in_hierarchy());
}

TEST_F(GameFlowTest, ABoughtRemoteUpgradeValueIsUsedWithinTheWeaponsLimits) {
  // A remote value for every level of the shipped table, each out of the weapon's limits.
  const auto table = *Ravelio::Tools::UpgradeSystem::ReadUpgradeData(
      testing_support::repo_assets_dir() / "Upgrades" / "Fire Rate.json");
  std::string values = "6";
  for (std::size_t i = 1; i < table.defaultUpgradeData.size(); ++i) values += "*6";
  std::ofstream(fs::path(data_dir) / "remote_config.json") << R"({"FIRE_RATE_VALUES": ")" << values << R"("})";
  store_before_start("LastLevel", 1);
  store_before_start("Money", 3000);
  load();
  Ravelio::Tools::UpgradeSystem::UpgradeButton* rate = nullptr;
  for (auto* b : e->find_all<Ravelio::Tools::UpgradeSystem::UpgradeButton>())
    if (b->UpgradeData->UpgradeName == "Fire Rate") rate = b;
  ASSERT_NE(rate, nullptr);
  rate->HandleLevelUp();  // applies to the hand at once
  EXPECT_EQ(data().Money(), 3000 - table.defaultUpgradeData[0].Price);
  EXPECT_FLOAT_EQ(hand().fireRate, 4);
  EXPECT_EQ(log.count(engine::log::Level::Warning, "\"Fire Rate\" is 6, outside 0.2 to 4"), 1u);
}

TEST_F(GameFlowTest, ALevelEndedFromElsewhereShowsItsScreens) {
  load();
  tap(kMiddle);
  levels().GameOver();  // the debug console's option, for instance
  frames(1);
  EXPECT_TRUE(flow().failPanel->active_in_hierarchy());
  EXPECT_EQ(flow().finishRow, -1);
}

}  // namespace
