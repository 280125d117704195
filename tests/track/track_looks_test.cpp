// What the track shows of its state, in a real game scene: a station's cells follow its level, and a
// gate the hand has passed sinks out of sight.
#include <gtest/gtest.h>

#include "content/battery_stations.hpp"
#include "content/multiplier_gates.hpp"
#include "platform/physics.hpp"
#include "player/player_controller_sm.hpp"
#include "track/battery_controller.hpp"
#include "track/charge_cells.hpp"
#include "track/sink_once_passed.hpp"
#include "track_fixture.hpp"

namespace content = Ravelio::Content;
using Ravelio::BatteryController;
using Ravelio::ChargeCells;

namespace {
class TrackLooksTest : public TrackTest {
 protected:
  engine::Object& hand() { return Ravelio::PlayerController::PlayerControllerSM::instance->object(); }
};

// The lit cells for each level and charge: below the level lit, the level's own glowing while charged.
TEST_F(TrackLooksTest, StationCellsLightUpWithTheLevel) {
  engine::Object& o = place(content::kBatteryStationPath, {3, 0, 20});
  auto& station = *o.get_component<BatteryController>();
  station.LoadParameters(R"({"batteryStaminaValue": [0, 0, 0, 0], "batteryEvolveValue": [10, 20, 30, 40]})");
  frames(1);
  auto* cells = o.find("Cells") ? o.find("Cells")->get_component<ChargeCells>() : nullptr;
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(cells->cells.size(), std::size_t(BatteryController::kLevels));
  auto shown = [&](int i) { return cells->cells[std::size_t(i)]->shared_material()->color(); };
  for (int i = 0; i < BatteryController::kLevels; ++i) EXPECT_EQ(shown(i), cells->dark) << i;

  station.batteryXP = 5;  // charging, still level 0
  frames(1);
  EXPECT_EQ(shown(0), cells->charging);
  EXPECT_EQ(shown(1), cells->dark);

  station.batteryXP = 10;  // level 1, 20 % of the threshold kept
  frames(2);
  ASSERT_EQ(station.batteryLevel, 1);
  EXPECT_EQ(shown(0), cells->lit);
  EXPECT_EQ(shown(1), cells->charging);
  EXPECT_EQ(shown(2), cells->dark);

  // The cells are drawn only: nothing on them takes part in physics.
  for (const auto& cell : cells->cells)
    EXPECT_TRUE(cell->object().get_components<engine::Collider>().empty());
}

TEST_F(TrackLooksTest, AGateThePlayerPassedBySinksAndOneBehindTheStartStays) {
  engine::Object& ahead = place(content::kRangeGatePath, {2.5f, 0, 10});
  engine::Object& behind = place(content::kRangeGatePath, {2.5f, 0, -10});
  frames(1);
  const float y = ahead.position().y;

  hand().set_position({0, 0, 11});  // beside the gate, not yet 1.5 past it
  frames(30);
  EXPECT_FLOAT_EQ(ahead.position().y, y);
  EXPECT_FALSE(ahead.get_component<Ravelio::SinkOncePassed>()->sunk());

  hand().set_position({0, 0, 12});
  seconds(0.4f);
  EXPECT_NEAR(ahead.position().y, y - 3, 1e-4f);
  EXPECT_NEAR(ahead.local_scale().x, 0.05f, 1e-4f);
  EXPECT_TRUE(ahead.active_self());  // only moved and shrunk: the gate is still there
  EXPECT_FLOAT_EQ(behind.position().y, y);
}
}  // namespace
