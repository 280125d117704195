// A whole level built from the authored templates plays headless from the first touch to the stop.
#include "content/battery_stations.hpp"
#include "content/finish_area.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/stone_stack.hpp"
#include "core/ui_manager.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/stone_stack.hpp"
#include "hand_fixture.hpp"
#include "platform/input.hpp"
#include "support/level_authoring.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"

namespace content = Ravelio::Content;

namespace {
class LevelRun : public HandTest {
 protected:
  /// Writes the test level as "Levels/Level 0" into the assets folder, from the registered templates.
  void write_level() {
    engine::Engine probe(engine::EngineConfig{data_dir, assets_dir, 1});
    content::RegisterGame(probe);
    testing_support::LevelAuthor author(probe.resources());
    author.add(content::kStoneStackPath, {0.3f, 0, 6}, R"({"stoneType": 2})");
    author.add(content::kMoneyPath, {0, 0, 9});
    author.add(content::kFireRateGatePath, {0, 0, 14});
    author.add(content::kBatteryStationPath, {1, 0, 22});
    author.add(content::kThornObstaclePath, {0, 0, 28});
    author.add(content::kSpeedModifierPath, {0, 0.175f, 34}, R"({"Multiplier": 2})");
    author.add(content::kHandEvolveGatePath, {0, 0, 44});
    author.add(content::kFinishLinePath, {0, 0, 52});
    author.add(content::kFinishAreaPath, {0, 0, 54});
    author.write(assets_dir, "Level 0");
  }
};
}  // namespace

TEST_F(LevelRun, PlaysFromTheFirstTouchToTheStop) {
  std::filesystem::create_directories(assets_dir + "/Levels");
  write_level();
  make_engine();
  load();
  ASSERT_EQ(log.count(engine::log::Level::Error), 0u);
  auto* stack = e->find_first<Ravelio::StoneStack>();
  auto* gate = e->find_first<Ravelio::Gameplay::Gate::MultiplierGate>();
  auto* station = e->find_first<Ravelio::BatteryController>();
  auto* evolve = e->find_first<Gate>();
  ASSERT_TRUE(stack && gate && station && evolve);
  const float gateValue = gate->Data.FireRate;
  const int money = data().Money();
  frames(30);
  EXPECT_EQ(hand().CurrentStateName(), "Idle");  // nothing happens before the first touch

  // The first touch starts the level; the finger then steers a little to the left and back.
  auto& input = e->service<engine::Input>();
  input.touch_down(1, {540, 400});
  levels().StartGame();
  frames(1);
  EXPECT_EQ(hand().CurrentStateName(), "Move");
  input.touch_move(1, {500, 400});
  frames(1);
  EXPECT_LT(hand().object().position().x, 0);
  input.touch_move(1, {540, 400});
  frames(1);
  EXPECT_NEAR(hand().object().position().x, 0, 1e-4f);
  input.touch_up(1);

  bool stationHit = false;
  for (int i = 0; i < 3000 && hand().CurrentStateName() != "Stop"; ++i) {
    e->tick(kFrame);
    stationHit |= station->batteryXP > 0;
  }
  ASSERT_EQ(hand().CurrentStateName(), "Stop");

  // Along the way: the stone came onto the hand and gave it power; the beams raised the gate's
  // number before the hand ran through it, charged the station and fed the hand-evolve gate.
  EXPECT_TRUE(stack->isStoneCollected);
  ASSERT_EQ(hand().stones.size(), 1u);
  EXPECT_GT(hand().power, 0);
  EXPECT_GT(gate->Data.FireRate, gateValue);
  EXPECT_FALSE(gate->object().active_self());
  EXPECT_TRUE(stationHit);
  EXPECT_GT(evolve->totalBatteryAmaount, 0);

  // It stopped at a standing capsule less than 3 units ahead: that row is stored as the best.
  Ravelio::FinishCapsule* blocker = nullptr;
  for (auto* c : e->find_all<Ravelio::FinishCapsule>())
    if (!c->isExplode && c->object().position().z < hand().object().position().z + 3 &&
        std::abs(c->object().position().x - hand().object().position().x) < 1.5f)
      blocker = c;
  ASSERT_NE(blocker, nullptr);
  const int row = blocker->object().get_component_in_parent<Ravelio::FinishSlot>()->slotId;
  EXPECT_GT(row, 0);
  EXPECT_EQ(store().get_int("HIGH_SCORE", -1), row);
  EXPECT_GT(data().Money(), money + int(data().defaultFinishGiveMoney));  // finish money, pick-up, capsules
  EXPECT_EQ(store().get_int("Money", -1), data().Money());
  EXPECT_TRUE(ui().sucsessGame->active_self());
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}
