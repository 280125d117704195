// The running hand meets the track objects: it runs through a gate and passes a battery station.
#include <gtest/gtest.h>

#include "content/battery_stations.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/multiplier_gates.hpp"
#include "platform/text_format.hpp"
#include "player/hand_controller.hpp"
#include "player/player_controller_sm.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"
#include "track_fixture.hpp"

namespace content = Ravelio::Content;

TEST_F(TrackTest, TheRunningHandTakesAGateAndSendsAStationsPiecesAsItPasses) {
  auto& gate =
      *place(content::kRangeGatePath, {0, 0, 4}).get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
  gate.LoadParameters(R"({"Range": 50})");
  auto& station = *place(content::kBatteryStationPath, {0, 0, 8}).get_component<Ravelio::BatteryController>();
  station.LoadParameters(R"({"batteryStaminaValue": [0, 0, 0, 0], "batterySpawnRate": [5, 5, 5, 5]})");
  auto& target = *place(content::kHandEvolveGatePath, {0, 0, 30}).get_component<Ravelio::HandController>();
  frames(1);
  station.CreateBattery(1);  // one piece waits in slot 0
  ASSERT_EQ(station.batteryList.size(), 1u);

  auto& hand = *Ravelio::PlayerController::PlayerControllerSM::instance;
  const float range = hand.fireRange;
  levels().StartGame();
  for (int i = 0; i < 400 && hand.object().position().z < 7; ++i) frames(1);
  ASSERT_GE(hand.object().position().z, 6.5f);
  seconds(0.2f);
  EXPECT_FALSE(gate.object().active_self());
  EXPECT_NEAR(hand.fireRange, std::min(25.0f, range + 0.5f), 1e-5f);
  EXPECT_TRUE(station.isPlayerPass);
  EXPECT_TRUE(station.batteryList.empty());

  seconds(8);
  EXPECT_FLOAT_EQ(target.totalBatteryAmaount, 1);  // level 0 + the pass bonus
  EXPECT_FALSE(station.spawnRateCor.running());    // the hand is past: spawning has ended
}

TEST_F(TrackTest, TheHandsBeamsRaiseAGateAndChargeAStation) {
  auto& gate =
      *place(content::kFireRateGatePath, {0, 0, 12}).get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
  gate.LoadParameters(R"({"FireRate": -5})");
  auto& station =
      *place(content::kBatteryStationPath, {0, 0, 40}).get_component<Ravelio::BatteryController>();
  frames(1);
  auto& hand = *Ravelio::PlayerController::PlayerControllerSM::instance;
  hand.power = 3;  // as if it held stones
  levels().StartGame();
  seconds(1.5f);
  EXPECT_GT(gate.Data.FireRate, -5);
  EXPECT_EQ(gate.T_Level->text(), engine::text::fixed(gate.Data.FireRate, 0));
  // Through the gate (it sinks), on towards the station, which the beams charge once in reach.
  for (int i = 0; i < 600 && station.batteryList.empty(); ++i) frames(1);
  EXPECT_FALSE(gate.object().active_self());
  EXPECT_FALSE(station.batteryList.empty());
  EXPECT_GT(plays("Rigid"), 0u);
}
