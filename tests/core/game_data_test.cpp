// Game data: stored settings and progress, the purse, game state events, remote switches, speed.
#include <cmath>
#include <fstream>

#include "game_scene_fixture.hpp"
#include "platform/audio.hpp"
#include "platform/haptics.hpp"
#include "platform/input.hpp"
#include "platform/remote_config.hpp"

using namespace Ravelio::Main;

// Calls the game data's setters in a loaded scene and reads the effect back from the UI, the
// store, the audio and haptics services, the analytics events or the engine clock. Stored values
// and the remote configuration file have to be written before load(), because the game reads its
// store as the scene is created. load() also runs one frame, so the before-first-frame steps are
// done when the checks start. The parser of remote lists is tested alone, without an engine.
TEST_F(GameSceneTest, FreshDeviceDefaults) {
  load();
  EXPECT_EQ(data().Money(), 0);
  EXPECT_EQ(data().LastLevel(), 0);
  EXPECT_FALSE(data().TutorialFinished());
  EXPECT_TRUE(data().Sound());
  EXPECT_TRUE(data().Vibration());
  EXPECT_FALSE(data().FPS());
  EXPECT_FALSE(data().upgradeItems->active_self());  // hidden on the first level
  EXPECT_EQ(data().GameState(), GameStates::PreGame);
  EXPECT_EQ(ui().moneyText->text(), "0");
  EXPECT_EQ(e->service<engine::Audio>().master_volume(), 1);
  EXPECT_TRUE(e->service<engine::Haptics>().enabled());
  EXPECT_FALSE(data().Debugger());
  EXPECT_TRUE(data().IsLightingHandCensor());
  EXPECT_FALSE(data().RemoteBoolExample());
  EXPECT_EQ(data().RemoteStringExample(), "Text from remote");
  EXPECT_EQ(data().RemoteListExample(), (std::vector<int>{1, 2, 3, 3, 4}));
}

TEST_F(GameSceneTest, StoredValuesAreReadOnCreation) {
  store_before_start("Money", 250);
  store_before_start("Sound", 2);  // only a stored 1 reads true
  store_before_start("Vibration", 0);
  store_before_start("LastLevel", 3);
  load();
  EXPECT_EQ(data().Money(), 250);
  EXPECT_EQ(ui().moneyText->text(), "250");
  EXPECT_FALSE(data().Sound());
  EXPECT_EQ(e->service<engine::Audio>().master_volume(), 0);
  EXPECT_FALSE(e->service<engine::Haptics>().enabled());
  // A stored LastLevel of 3 is past the first level, so the upgrade items show, unlike on a fresh
  // device.
  EXPECT_TRUE(data().upgradeItems->active_self());
}

TEST_F(GameSceneTest, MoneySetterShowsButDoesNotStore) {
  load();
  data().Money(42);
  EXPECT_EQ(ui().moneyText->text(), "42");
  // The fallback of -1 tells a key that was never stored from a stored 0.
  EXPECT_EQ(store().get_int("Money", -1), -1);
  data().SaveMoney();
  EXPECT_EQ(store().get_int("Money", -1), 42);
}

TEST_F(GameSceneTest, SaveMoneyWithBonusCountsFromTheLevelStart) {
  load();
  data().Money(100);
  // Marks 100 as the level's starting purse, so it must run between the two Money() calls: 150 -
  // 100 = 50 earned.
  data().SetInitials();
  data().Money(150);
  EXPECT_EQ(data().totalMoneyFromLevel(), 50);
  // Stores the current purse plus the earnings times the factor: 150 + 50 × 2 = 250.
  data().SaveMoneyWithBonus(2);
  EXPECT_EQ(store().get_int("Money", 0), 250);
  // The purse in memory does not change, so repeated calls do not compound: factor 0 next stores
  // 150, not 250.
  EXPECT_EQ(data().Money(), 150);
  data().SaveMoneyWithBonus(0);
  EXPECT_EQ(store().get_int("Money", 0), 150);
  data().SaveMoneyWithBonus(1.5f);  // 50 × 1.5 = 75
  EXPECT_EQ(store().get_int("Money", 0), 225);
}

TEST_F(GameSceneTest, EarningsSaturateThePurseAndEndWithTheLevel) {
  load();
  struct Case {
    int purse;
    float amount;
    int want;
  };
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  const Case cases[] = {
      {100, 2.9f, 102},                  // truncated towards zero
      {2147483647 - 5, 10, 2147483647},  // past the top: saturates instead of wrapping round
      {0, 1e20f, 2147483647},            // beyond an int
      {-2147483647, -1e20f, -2147483647 - 1},
      {7, std::nanf(""), 7},  // adds nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    data().Money(c.purse);
    EXPECT_TRUE(data().Earn(c.amount));
    EXPECT_EQ(data().Money(), c.want);
    // Earn() stores the new purse itself, whereas the Money() setter only shows it.
    EXPECT_EQ(store().get_int("Money", 0), c.want);
  }
  // The level's earnings saturate too, for a purse that started deep below zero.
  data().Money(-2000000000);
  // The start is -2000000000, so the difference is 4000000000, which is past the top of an int and
  // is held at 2147483647.
  data().SetInitials();
  data().Money(2000000000);
  EXPECT_EQ(data().totalMoneyFromLevel(), 2147483647);

  data().Money(50);
  data().GameState(GameStates::OnGame);
  // After a win Earn() returns false and leaves the purse alone; the cases above ran before the
  // game had started, when it still accepts.
  data().GameState(GameStates::Win);
  EXPECT_FALSE(data().Earn(10));
  EXPECT_EQ(data().Money(), 50);
}

TEST_F(GameSceneTest, SettingsSettersStoreAndApply) {
  load();
  data().Sound(false);
  EXPECT_EQ(store().get_int("Sound", -1), 0);
  EXPECT_EQ(e->service<engine::Audio>().master_volume(), 0);
  data().Vibration(false);
  EXPECT_EQ(e->service<engine::Haptics>().amplitude_multiplier(), 0);
  data().FPS(true);
  EXPECT_EQ(store().get_int("FPS", -1), 1);
  data().TutorialFinished(true);
  EXPECT_TRUE(data().TutorialFinished());
  // The scene's toggle drives the setter too (it still shows on: the setter does not move it).
  ui().soundToggle->press();
  EXPECT_FALSE(ui().soundToggle->is_on());
  EXPECT_FALSE(data().Sound());
  // The first press only brought the toggle in line with the setting, which was already off. This
  // one turns both on and restores the volume.
  ui().soundToggle->press();
  EXPECT_TRUE(data().Sound());
  EXPECT_EQ(e->service<engine::Audio>().master_volume(), 1);
}

TEST_F(GameSceneTest, VibrationTurnedOnInTheSettingsVibratesAtOnce) {
  store_before_start("Vibration", 0);
  load();
  auto& haptics = e->service<engine::Haptics>();
  ASSERT_FALSE(ui().vibrationToggle->is_on());
  EXPECT_EQ(haptics.effective_amplitude(1), 0);
  ui().vibrationToggle->press();
  EXPECT_TRUE(data().Vibration());
  // No frame runs between the press and this check, so the change has to take effect within the
  // press itself.
  EXPECT_EQ(haptics.effective_amplitude(0.5f), 0.5f);
  ui().vibrationToggle->press();
  EXPECT_EQ(haptics.effective_amplitude(0.5f), 0);
}

TEST_F(GameSceneTest, GameStateReportsToAnalyticsWithTheNextLevelNumber) {
  store_before_start("LastLevel", 4);
  load();
  data().GameState(GameStates::OnGame);
  data().GameState(GameStates::OnGame);  // no check for an unchanged value
  data().GameState(GameStates::Win);
  data().GameState(GameStates::Fail);
  data().GameState(GameStates::PreGame);
  auto& ev = analytics();
  // Five state changes give four events: the repeated OnGame is reported twice and the return to
  // PreGame not at all.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].kind, engine::AnalyticsEventKind::LevelStarted);
  // The stored LastLevel of 4 is reported as 4 + 1 = 5.
  EXPECT_EQ(ev[0].level, 5);
  EXPECT_EQ(ev[1].kind, engine::AnalyticsEventKind::LevelStarted);
  EXPECT_EQ(ev[2].kind, engine::AnalyticsEventKind::LevelCompleted);
  EXPECT_EQ(ev[3].kind, engine::AnalyticsEventKind::LevelFailed);
}

TEST_F(GameSceneTest, GameSpeed) {
  load();
  data().GameSpeed(2);
  EXPECT_FLOAT_EQ(e->time().time_scale, 2);
  // The fixed step grows with the speed, 0.02 × 2 = 0.04, so the number of fixed steps per real
  // second stays the same.
  EXPECT_FLOAT_EQ(e->time().fixed_delta_time, 0.04f);
  EXPECT_FLOAT_EQ(data().GameSpeed(), 2);
}

TEST_F(GameSceneTest, GameSpeedControlFollowsScrollAndMiddleButton) {
  load();
  data().DynamicGameSpeed = true;
  auto& input = e->service<engine::Input>();
  // The scroll is followed by a frame, in which the speed control reacts to it.
  auto scroll = [&](float dy) {
    input.scroll(dy);
    e->tick(kFrame);
  };
  // Each step adds 0.25: 1 + 3 × 0.25 = 1.75, with a fixed step of 0.02 × 1.75 = 0.035.
  for (int i = 0; i < 3; ++i) scroll(1);
  EXPECT_FLOAT_EQ(e->time().time_scale, 1.75f);
  EXPECT_FLOAT_EQ(e->time().fixed_delta_time, 0.035f);
  data().GameSpeed(0.25f);
  scroll(-1);
  EXPECT_FLOAT_EQ(e->time().time_scale, 0);
  // One more step down stays at 0, since a speed below zero is not allowed.
  scroll(-1);
  EXPECT_FLOAT_EQ(e->time().time_scale, 0);
  // 5 is the upper limit, so the step up that follows changes nothing.
  data().GameSpeed(5);
  scroll(1);
  EXPECT_FLOAT_EQ(e->time().time_scale, 5);
  input.press(engine::MouseButton::Middle);
  scroll(1);  // reset to 1, then one step up
  EXPECT_FLOAT_EQ(e->time().time_scale, 1.25f);
  EXPECT_FLOAT_EQ(e->time().fixed_delta_time, 0.025f);
}

TEST(RemoteList, SplitsAtEveryStarAndRejectsPiecesThatAreNotIntegers) {
  EXPECT_EQ(ParseRemoteList("1*2*3*3*4"), (std::vector<int>{1, 2, 3, 3, 4}));
  EXPECT_EQ(ParseRemoteList("-7"), (std::vector<int>{-7}));
  // An empty piece is refused wherever it stands: in the middle of "1**2", at the end of "1*2*",
  // or as the whole text. The last entry is made of digits but is too large for an int.
  for (const char* bad : {"1**2", "1*x", "", "1*2*", "2.5", "99999999999"})
    EXPECT_THROW(ParseRemoteList(bad), std::invalid_argument) << bad;
}

TEST_F(GameSceneTest, RemoteValuesComeFromTheConfigurationAndBadListsFailTheRead) {
  {
    // The stream lives in its own block, so the file is flushed and closed before load() makes the
    // engine.
    std::ofstream f(assets_dir + "/remote_config.json");
    f << R"({"Debugger": false, "RemoteBoolExample": true, "RemoteStringExample": "hi", "RemoteListExample": "5*x"})";
  }
  load();
  EXPECT_TRUE(data().RemoteBoolExample());
  EXPECT_EQ(data().RemoteStringExample(), "hi");
  // The list is parsed when it is read, not during loading: load() succeeds with "5*x" and the
  // exception comes from this call.
  EXPECT_THROW((void)data().RemoteListExample(), std::invalid_argument);
}
