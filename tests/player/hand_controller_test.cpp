// Hand-evolve gates: experience, the fill, the level-up sequences, throttles and effects.
#include "hand_fixture.hpp"
#include "platform/pool.hpp"
#include "platform/ui.hpp"

class GateTest : public HandTest {
 protected:
  Gate& gate_with_limits(int level = 0) {
    load();
    data().handEvolveLimit = {10, 20, 30, 40, 50, 60};
    Gate& g = add_gate(30, level);
    e->tick(kFrame);  // its first frame: icon and set-up
    return g;
  }
};

TEST_F(GateTest, RisesOneLevelWhenTheFillCompletes) {
  Gate& g = gate_with_limits();
  EXPECT_EQ(g.image_CurrentGear->sprite(), "hand_0");
  g.AddXp(25);
  EXPECT_EQ(g.batteryAmaount, 25);
  EXPECT_EQ(g.totalBatteryAmaount, 25);
  // 0.15 s at 0.02 s frames: the fill completes in its 8th update.
  frames(7);
  EXPECT_EQ(g.level, 0);
  EXPECT_FALSE(g.isCanCollectable);
  frames(1);
  EXPECT_EQ(g.level, 1);
  EXPECT_EQ(g.batteryAmaount, 15);
  EXPECT_TRUE(g.isCanCollectable);
  EXPECT_EQ(g.text_currentLvText->text(), "2");
  EXPECT_EQ(g.text_targetLvText->text(), "3");
  EXPECT_EQ(g.image_CurrentGear->sprite(), "hand_1");
  // The new fill runs to 15 / 20.
  frames(8);
  EXPECT_FLOAT_EQ(g.image_FillAmaount->fill_amount(), 0.75f);
  EXPECT_EQ(g.level, 1);
}

TEST_F(GateTest, LevelUpSequences) {
  struct Case {
    int level;
    float charge, xp;
    int wantLevel;
    float wantCharge;
  };
  const Case cases[] = {
      {0, 0, 100, 4, 0},   // 90, 70, 40, 0: stops below the level-4 limit
      {5, 130, 0, 5, 30},  // at the top each pass takes the level-4 limit: 80, 30
      {4, 0, 49, 4, 49},   // short of the limit: no rise
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Gate& g = gate_with_limits(c.level);
    g.batteryAmaount = c.charge;
    g.AddXp(c.xp);
    frames(40);
    EXPECT_EQ(g.level, c.wantLevel);
    EXPECT_FLOAT_EQ(g.batteryAmaount, c.wantCharge);
    EXPECT_EQ(g.isCanCollectable, c.wantLevel != c.level || c.level == 5);
    e.reset();
  }
}

TEST_F(GateTest, ModelFillsSmoothlyWithItsCharge) {
  Gate& g = gate_with_limits();
  g.batteryAmaount = 5;
  e->tick(kFrame);
  // t = 0.02 × 150 = 3, limited to 1: the weight jumps to the target.
  EXPECT_FLOAT_EQ(g.mesh->get_blend_shape_weight(0), 50);
}

TEST_F(GateTest, LightningCountsOncePer0_2SecondsAndSoDoHitEffects) {
  Gate& g = gate_with_limits();
  frames(10);  // past the first 0.2 s of the level
  auto& pool = e->service<engine::Pool>();
  g.LightingAddXp(2);
  g.CreateParticle(0, 1, 30);
  frames(5);  // 0.1 s later
  g.LightingAddXp(2);
  g.CreateParticle(0, 1, 30);
  EXPECT_EQ(g.totalBatteryAmaount, 2);
  EXPECT_EQ(pool.available(*g.gatHit), 0u);
  frames(6);
  g.LightingAddXp(2);
  EXPECT_EQ(g.totalBatteryAmaount, 4);
  // Each gain spawned smoke; the hit effect sits 0.4 up and 0.7 back, returned after 3 s.
  int hits = 0;
  for (auto& root : e->roots())
    if (root->name() == "HandEvolveHit(Clone)" && root->active_self()) {
      ++hits;
      EXPECT_NEAR(root->position().y, 1.4f, 1e-5f);
      EXPECT_NEAR(root->position().z, 29.3f, 1e-4f);
      EXPECT_NEAR(root->local_scale().x, 0.28f, 1e-6f);
    }
  EXPECT_EQ(hits, 1);
  frames(160);  // past 3 s after the last one
  EXPECT_EQ(pool.available(*g.gatHit), 1u);
  EXPECT_EQ(pool.available(*g.particle), 2u);
}

TEST_F(GateTest, ParametersRoundTripAsJson) {
  Gate& g = gate_with_limits();
  EXPECT_EQ(g.SaveParameters(), "{\n    \"machineID\": 0\n}");
  g.LoadParameters(R"({"machineID": 7, "other": 1})");
  EXPECT_EQ(g.Data.machineID, 7);
}
